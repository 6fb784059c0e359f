// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/reportwindows.h"

#include "common/tranlang.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/frmreportdesigner.h"
#include "ringdesk/features/reports/ui/frmreportpreview.h"
#include "ringdesk/features/reports/ui/reportprinting.h"

namespace report {

namespace {

// Shows the warning box and also returns the same translated text, so a caller can both tell the
// user and pass the message on, as printReport does.
QString tell(const QString& key, const QString& format, const QString& detail)
{
    TranMsgBoxFmt(key, format, {detail}, MB_OK | MB_ICONWARNING);
    return TranFormat(key, format, {detail});
}

}  // namespace

void showReport(Report& report, QWidget* owner)
{
    // The preview is only built on pages that prepared successfully.
    if (!report.prepare()) {
        tell(QStringLiteral("ReportPrepareFailed"), QStringLiteral("报表无法生成：%s"), report.error());
        return;
    }
    TfrmReportPreview preview(report, owner);
    // The designer opened from the preview gets the preview as its parent, so it stacks modally
    // over it. The captured local outlives exec.
    preview.openDesigner = [&preview](Report& r) { designReport(r, &preview); };
    preview.showError = [](const QString& text) {
        tell(QStringLiteral("ReportMessage"), QStringLiteral("%s"), text);
    };
    preview.exec();
}

void designReport(Report& report, QWidget* owner)
{
    // Stays empty when no data set is registered under kDataSetName.
    QStringList fields;
    if (ReportDataSet* data = report.dataSet(kDataSetName))
        fields = data->fieldNames();
    TfrmReportDesigner designer(report, fields, owner);
    designer.showError = [](const QString& text) {
        tell(QStringLiteral("ReportMessage"), QStringLiteral("%s"), text);
    };
    designer.exec();
}

QString printReport(Report& report, QWidget*)
{
    // Prepares only when nothing is prepared yet, so existing pages print as they are. A caller
    // wanting fresh pages clears them first.
    if (report.prepared().isEmpty() && !report.prepare())
        return tell(QStringLiteral("ReportPrepareFailed"), QStringLiteral("报表无法生成：%s"),
                    report.error());
    QString error;
    // No print dialog is shown.
    if (!printToDefaultPrinter(report, &error))
        return tell(QStringLiteral("ReportPrintFailed"), QStringLiteral("打印失败：%s"), error);
    return {};
}

}  // namespace report

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/reportprinting.h"

#include "common/tranlang.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

bool printPrepared(const Report& report, QPrinter& printer, QString* error)
{
    // Writes the message only when the caller passed a pointer, and always yields false, so each
    // failure is a single return.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const PreparedReport& prepared = report.prepared();
    if (prepared.isEmpty())
        return fail(TranText(QStringLiteral("ReportNotPrepared"), QStringLiteral("报表尚未生成。")));
    const PageFormat& page = prepared.layout.page;
    // The size is given short side first and the orientation comes from the template; a 297 x 210
    // mm template becomes 210 x 297 in landscape. FuzzyMatch lets a near-standard size resolve to
    // the standard paper.
    const QPageSize size(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // Full page with zero margins puts the painter's origin on the paper's corner, matching the
    // template's millimetre coordinates.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(size, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(TranFormat(QStringLiteral("ReportPrinterUnusable"), QStringLiteral("无法使用打印机 %s。"),
                               {printer.printerName()}));
    // Dots per inch to dots per millimetre; at 600 dpi that is about 23.6.
    const double pxPerMm = printer.resolution() / 25.4;
    // The printer's range is 1-based and 0 when none was chosen. A range of 2 to 5 on a 3-page
    // report prints indices 1 and 2.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to =
        printer.toPage() > 0 ? std::min(printer.toPage(), prepared.pageCount()) : prepared.pageCount();
    for (int i = from; i < to; ++i) {
        // A new page is started only between pages, so no blank sheet is left at the end.
        if (i > from)
            printer.newPage();
        paintItems(painter, report.composePage(i), pxPerMm);
    }
    return painter.end()
               ? true
               : fail(TranFormat(QStringLiteral("ReportPrintingFailed"),
                                 QStringLiteral("在打印机 %s 上打印失败。"), {printer.printerName()}));
}

bool printToDefaultPrinter(const Report& report, QString* error)
{
    // Null when the system has no default printer configured.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = TranText(QStringLiteral("ReportNoPrinter"),
                              QStringLiteral("这台电脑没有设置打印机：请在系统的打印机设置（CUPS）中"
                                             "添加一台打印机并设为默认打印机。"));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return printPrepared(report, printer, error);
}

}  // namespace report

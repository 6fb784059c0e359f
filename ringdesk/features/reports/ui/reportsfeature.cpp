// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/reportsfeature.h"

#include "common/tranlang.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/core/runlog.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/reportwindows.h"

#include <QObject>
#include <QWidget>

#include <memory>

using namespace report;

namespace {

// The windows hand variable values over as quoted literals without escaping; the quotes around
// them are taken off here and the value is set as plain text, so quotes inside arrive unchanged.
QString unquoted(const QString& literal)
{
    if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\''))
        return literal.mid(1, literal.size() - 2);
    return literal;
}

// A window's report, living as long as the window.
class ReportHolder : public QObject {
public:
    explicit ReportHolder(QObject* owner) : QObject(owner) {}
    Report report;
    std::unique_ptr<ReportDataSet> data;
};

// The holder of the owner window; created with the template loaded (or the built-in layout) on first use.
ReportHolder* holderOf(QWidget* owner, TdmTele& dm, const QString& file, const ReportTemplate& builtin)
{
    for (QObject* child : owner->children())
        if (auto* h = dynamic_cast<ReportHolder*>(child))
            return h;
    auto* h = new ReportHolder(owner);
    h->report.setLayout(builtin);
    h->report.setFileName(dm.appDir() + QStringLiteral("Report/") + file);
    if (h->report.loadFromFile(h->report.fileName()) == Report::LoadResult::Refused)
        TranMsgBoxFmt(QStringLiteral("ReportLoadFailed"), QStringLiteral("报表模板无法读取：%s"),
                      {h->report.error()}, MB_OK | MB_ICONWARNING);
    return h;
}

// The caller's contact on the main window as a one-row data set (no row when nobody is shown).
std::unique_ptr<ReportDataSet> currentContact(const DeskWindowAccess& mainWindow, QWidget* owner)
{
    RecordSet* shown = mainWindow.shownContact ? mainWindow.shownContact(owner) : nullptr;
    if (!shown)
        return std::make_unique<TableDataSet>(QStringList());
    RecordSet& users = *shown;
    auto set = std::make_unique<TableDataSet>(users.fieldNames());
    if (users.isOpen() && users.recNo() >= 0) {
        QStringList row;
        for (const QString& field : users.fieldNames())
            row << users.fieldText(field);
        set->appendRow(row);
    }
    return set;
}

void run(ReportHolder* h, QWidget* owner, bool design, bool preview, TdmTele& dm)
{
    h->report.setDataSet(kDataSetName, h->data.get());
    if (design) {
        if (!h->report.prepare())
            h->report.clearPrepared();  // the designer opens even on a layout that cannot be laid out
        designReport(h->report, owner);
    } else if (preview) {
        showReport(h->report, owner);
    } else {
        h->report.clearPrepared();
        // A print that did not go out is kept in the run log besides the message box.
        const QString problem = printReport(h->report, owner);
        if (!problem.isEmpty())
            appendRunLog(dm.TeleLogsFile, problem);
    }
}

}  // namespace

void ReportsFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    CallQueryHooks& queryHooks = context.query;
    ContactBookHooks& bookHooks = context.book;
    TdmTele& dm = context.dm;
    const DeskWindowAccess mainWindow = context.window;
    hooks.printReport = [&dm, mainWindow](QWidget* owner, const QString& teleNo, const QString& teleTime, bool design) {
        ReportHolder* h = holderOf(owner, dm, QStringLiteral("Tele.fr3"), emptyLayout());
        h->report.setVariable(QStringLiteral("TeleNo"), unquoted(teleNo));
        h->report.setVariable(QStringLiteral("TeleTime"), unquoted(teleTime));
        h->data = currentContact(mainWindow, owner);
        run(h, owner, design, false, dm);
    };
    queryHooks.printReport = [&dm](QWidget* owner, const QString& condition, bool design) {
        ReportHolder* h = holderOf(owner, dm, QStringLiteral("TeleLogs.fr3"), callListLayout());
        h->report.setVariable(QStringLiteral("QueryCondition"), unquoted(condition));
        if (auto* window = qobject_cast<TfrmQueryTele*>(owner))
            h->data = std::make_unique<PagedQueryDataSet>(window->result());
        run(h, owner, design, true, dm);
    };
    bookHooks.printReport = [&dm](QWidget* owner, const QString& condition, bool design) {
        ReportHolder* h = holderOf(owner, dm, QStringLiteral("Users.fr3"), contactListLayout());
        h->report.setVariable(QStringLiteral("查询条件"), unquoted(condition));
        if (auto* window = qobject_cast<TfrmUserSetup*>(owner))
            h->data = std::make_unique<PagedQueryDataSet>(window->book().rows());
        run(h, owner, design, true, dm);
    };
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/ui/sheetlinkcommands.h"

#include "common/statusnote.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/pagedquerymodel.h"
#include "ringdesk/features/spreadsheet/sqltable.h"
#include "ringdesk/features/spreadsheet/tableimporttarget.h"
#include "ringdesk/features/spreadsheet/ui/progresswindow.h"
#include "ringdesk/features/spreadsheet/ui/spreadsheetfiles.h"

#include <QApplication>
#include <QTableView>
#include <QWidget>

namespace sheets {

namespace {

// The result's first field (the key) is never written to or read from the sheet.
constexpr int kFirstField = 1;

// Holds the busy cursor for its scope, so every return path restores it.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

SheetLinkCommands::SheetLinkCommands(TdmTele& dm, LinkOptions options) : m_dm(dm), m_link(std::move(options)) {}

// Dispatches the four link commands. Start, Write and Append need a PagedQueryModel for their
// query, and Start also uses the view's visible columns. Every branch reports errors in a message
// box, and the answer is whether the link is open afterwards.
bool SheetLinkCommands::run(QWidget* owner, SheetLinkCommand command, QAbstractItemModel* model, QTableView* view)
{
    auto* paged = qobject_cast<PagedQueryModel*>(model);
    // Shows the link's own error, then answers with the link's state, so a failure that left the
    // link open still reports it open.
    auto failed = [this]() {
        TranMsgBoxFmt(QStringLiteral("SpreadsheetFailure"), QStringLiteral("%s"), {m_link.error()},
                      MB_OK | MB_ICONERROR);
        return m_link.isOpen();
    };
    switch (command) {
    case SheetLinkCommand::Start: {
        if (!paged)
            return false;
        // A second window reuses the open link rather than closing the sheet the first one shows.
        bool started = m_link.isOpen();
        if (!started) {
            // The busy cursor covers only the start, not the message boxes that may follow.
            BusyCursor busy;
            started = m_link.start(owner ? owner->windowTitle() : QString());
        }
        if (!started) {
            if (m_link.notInstalled()) {
                TranMsgBox(QStringLiteral("ExcelNotInstall"), QStringLiteral("Excel Not Install!"),
                           MB_OK | MB_ICONERROR);
                return false;
            }
            return failed();
        }
        QueryTableReader reader(paged->query());
        BusyCursor busy;
        // Writes the heading row from the query's fields and the view's visible columns, skipping
        // the key field.
        if (!m_link.writeTitle(TranText(QStringLiteral("ExcelTitle"), QStringLiteral("通讯录")), reader.fields(),
                               gridOf(view), kFirstField))
            return failed();
        return true;
    }
    case SheetLinkCommand::Write: {
        // Without a paged model there is nothing to write or read; the link's state is returned
        // unchanged.
        if (!paged)
            return m_link.isOpen();
        QueryTableReader reader(paged->query());
        SheetWrite written = SheetWrite::Failed;
        {
            ProgressWindow progress(owner, TranText(QStringLiteral("WritingSheet"), QStringLiteral("正在写入…")));
            BusyCursor busy;
            written = m_link.writeAll(reader, kFirstField, progress.callback());
        }
        // A cancelled write has put the sheet back as it was: nothing to say.
        if (written == SheetWrite::Failed)
            return failed();
        return true;
    }
    case SheetLinkCommand::Append: {
        if (!paged)
            return m_link.isOpen();
        QueryTableReader reader(paged->query());
        // Rows read back from the sheet are stored into the query's source table.
        TableImportTarget target(m_dm.connectionName(), m_dm.dialect(), paged->query().source());
        if (!target.open()) {
            TranMsgBoxFmt(QStringLiteral("SpreadsheetFailure"), QStringLiteral("%s"), {target.error()},
                          MB_OK | MB_ICONERROR);
            return m_link.isOpen();
        }
        ImportOutcome out;
        {
            ProgressWindow progress(owner, TranText(QStringLiteral("Importing"), QStringLiteral("正在导入…")));
            BusyCursor busy;
            out = m_link.readAll(target, reader.fields(), kFirstField, progress.callback());
        }
        // A cancelled read still stored its rows, so the counts go to both the status bar and a
        // box.
        if (out.cancelled) {
            // What was read before the cancel is stored: say how much, as an import does.
            const QStringList done = {QString::number(out.added), QString::number(out.updated)};
            const QString text =
                TranFormat(QStringLiteral("ImportDone"), QStringLiteral("已导入 %s 条新记录，更新 %s 条记录。"), done);
            showStatusNote(owner, text);
            TranMsgBoxFmt(QStringLiteral("ImportDone"), QStringLiteral("已导入 %s 条新记录，更新 %s 条记录。"), done,
                          MB_OK | MB_ICONINFORMATION);
        } else if (!out.ok) {
            TranMsgBoxFmt(QStringLiteral("SpreadsheetFailure"), QStringLiteral("%s"), {out.message},
                          MB_OK | MB_ICONERROR);
        }
        // The answer after an append is the link's state whatever the outcome.
        return m_link.isOpen();
    }
    case SheetLinkCommand::Close: {
        // Close always answers false, since the link is closed afterwards.
        BusyCursor busy;
        m_link.close();
        return false;
    }
    }
    // Reached only for a command value outside the four enumerators.
    return m_link.isOpen();
}

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/ui/spreadsheetfiles.h"

#include "common/statusnote.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/pagedquerymodel.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/sqltable.h"
#include "ringdesk/features/spreadsheet/tableimporttarget.h"
#include "ringdesk/features/spreadsheet/ui/progresswindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>

namespace sheets {

namespace {

void showFailure(const QString& text)
{
    // A single error box showing the text as it is.
    TranMsgBoxFmt(QStringLiteral("SpreadsheetFailure"), QStringLiteral("%s"), {text}, MB_OK | MB_ICONERROR);
}

}  // namespace

// Returns the first selected path, or empty when the dialog is cancelled or returns no file.
QString chooseSpreadsheetFile(QWidget* owner, bool save)
{
    const QString filter = TranText(QStringLiteral("SpreadsheetFilter"),
                                    QStringLiteral("Excel文件 (*.xlsx *.xls);;文本文件 (*.txt);;所有文件 (*)"));
    QFileDialog dialog(owner, save ? TranText(QStringLiteral("ExportCaption"), QStringLiteral("导出数据"))
                                   : TranText(QStringLiteral("ImportCaption"), QStringLiteral("从文件导入")));
    dialog.setNameFilter(filter);
    // The suffix is added only to names typed without an extension.
    dialog.setDefaultSuffix(QLatin1String(kDefaultSuffix));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Returns an empty grid when there is no view or the view's model is not a PagedQueryModel.
Grid gridOf(const QTableView* view)
{
    Grid grid;
    const auto* model = view ? qobject_cast<const PagedQueryModel*>(view->model()) : nullptr;
    if (!model)
        return grid;
    // Widths are measured in 'A' characters: a 140-pixel column with a 10-pixel 'A' gets 14. The
    // max guards against a zero advance.
    const int letter = std::max(1, view->fontMetrics().horizontalAdvance(QLatin1Char('A')));
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden columns are skipped, so grid indices need not match the model's column numbers.
        if (view->isColumnHidden(c))
            continue;
        GridColumn column;
        column.field = model->column(c).field;
        column.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        column.width = double(view->columnWidth(c)) / letter;
        grid.append(column);
    }
    return grid;
}

// Chooses the path (choose when given, else the standard dialog), confirms any replacement, then
// exports the paged model's query with the view's visible columns. Success is shown in the status
// bar and a box; cancellation is silent.
void exportGridResult(QWidget* owner, QAbstractItemModel* model, QTableView* view, const FileChooser& choose)
{
    auto* paged = qobject_cast<PagedQueryModel*>(model);
    if (!paged)
        return;
    const QString path = choose ? choose(owner, true) : chooseSpreadsheetFile(owner, true);
    if (path.isEmpty())
        return;
    // A non-empty answer names an existing file the export would replace without the dialog having
    // asked, so the user must confirm first.
    const QString unasked = unaskedReplacement(path);
    if (!unasked.isEmpty() &&
        TranMsgBoxFmt(QStringLiteral("ExportReplace_YesNo"), QStringLiteral("%s 已经存在，是否替换？"),
                      {unasked}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QueryTableReader reader(paged->query());
    // A query that cannot be read is reported before any progress window opens.
    if (!reader.error().isEmpty()) {
        showFailure(reader.error());
        return;
    }
    ExportOutcome out;
    {
        ProgressWindow progress(owner, TranText(QStringLiteral("Exporting"), QStringLiteral("正在导出…")));
        // Set and restored as a pair, so nothing between them may return early.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        out = exportFile(reader, gridOf(view), path, progress.callback());
        QApplication::restoreOverrideCursor();
    }
    // A cancelled export says nothing.
    if (out.cancelled)
        return;
    if (!out.ok) {
        showFailure(out.message);
        return;
    }
    const QStringList done = {QString::number(out.rows), out.path};
    // The status bar keeps the count and the file in sight after the box is gone.
    showStatusNote(owner, TranFormat(QStringLiteral("ExportDone"), QStringLiteral("已导出 %s 条记录到 %s。"), done));
    TranMsgBoxFmt(QStringLiteral("ExportDone"), QStringLiteral("已导出 %s 条记录到 %s。"), done,
                  MB_OK | MB_ICONINFORMATION);
}

// Reads the chosen file into table through a TableImportTarget, using the view's visible columns
// and keyField. Counts are shown unless the import failed without being cancelled.
void importIntoTable(QWidget* owner, TdmTele& dm, QTableView* view, const QString& table, const QString& keyField,
                     const FileChooser& choose)
{
    const QString path = choose ? choose(owner, false) : chooseSpreadsheetFile(owner, false);
    if (path.isEmpty())
        return;
    TableImportTarget target(dm.connectionName(), dm.dialect(), table);
    if (!target.open()) {
        showFailure(target.error());
        return;
    }
    ImportOutcome out;
    {
        ProgressWindow progress(owner, TranText(QStringLiteral("Importing"), QStringLiteral("正在导入…")));
        QApplication::setOverrideCursor(Qt::BusyCursor);
        out = importFile(path, target, gridOf(view), keyField, progress.callback());
        QApplication::restoreOverrideCursor();
    }
    // A cancelled import still reports its counts, since rows read before the cancel were stored.
    if (!out.ok && !out.cancelled) {
        showFailure(out.message);
        return;
    }
    const QStringList done = {QString::number(out.added), QString::number(out.updated)};
    showStatusNote(owner,
                   TranFormat(QStringLiteral("ImportDone"), QStringLiteral("已导入 %s 条新记录，更新 %s 条记录。"), done));
    TranMsgBoxFmt(QStringLiteral("ImportDone"), QStringLiteral("已导入 %s 条新记录，更新 %s 条记录。"), done,
                  MB_OK | MB_ICONINFORMATION);
}

}  // namespace sheets

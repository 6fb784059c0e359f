// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QString>
#include <functional>

class PagedQueryModel;
class QAbstractItemModel;
class QTableView;
class QWidget;
class TdmTele;

// The export and import commands of the windows: file dialogs, a progress window, and the messages.
namespace sheets {

// Asks for a file: (owner, save) -> the chosen path, or empty when the user cancelled.
using FileChooser = std::function<QString(QWidget* owner, bool save)>;

// The save or open dialog: workbooks (*.xlsx *.xls) first, then text files and all files; a name
// typed without extension gets ".xlsx".
QString chooseSpreadsheetFile(QWidget* owner, bool save);
inline constexpr const char* kDefaultSuffix = "xlsx";

// The grid's visible columns: field, title as shown, width in characters of "A" in the grid's font.
Grid gridOf(const QTableView* view);

// "导出数据": the model's whole result (condition and order as shown) to the chosen file. When the file
// really written is another one that exists (x.xlsx for a chosen x.xls), asks first; No writes nothing.
void exportGridResult(QWidget* owner, QAbstractItemModel* model, QTableView* view, const FileChooser& choose = {});

// "从文件导入": the chosen file into table, matched by keyField (empty: every row added).
void importIntoTable(QWidget* owner, TdmTele& dm, QTableView* view, const QString& table, const QString& keyField,
                     const FileChooser& choose = {});

}  // namespace sheets

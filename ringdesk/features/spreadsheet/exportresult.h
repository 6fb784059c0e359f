// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/tabledata.h"

// Export of a result to a workbook (.xlsx) or to a fixed-width text file. The file appears whole
// or not at all: it is written under a temporary name beside the target and renamed at the end. A
// new file gets the mode of the process umask, as any file the user creates.
namespace sheets {

enum class FileFormat { Workbook, Text };

// ".xlsx" and ".xls" (in any case) are workbooks; every other name, also one without extension, text.
FileFormat formatOfPath(const QString& path);
// The name a workbook export writes: a chosen ".xls" becomes ".xlsx" (the file is Office Open XML).
QString workbookPathFor(const QString& path);
// The file an export of the chosen name writes.
QString exportPathFor(const QString& chosen);
// The existing file an export of the chosen name would replace although the save dialog asked only
// about the chosen name (a chosen "x.xls" writes over "x.xlsx"); empty when there is none.
QString unaskedReplacement(const QString& chosen);

struct ExportOutcome {
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0;
    QString path;     // the file written
    QString message;  // why it failed, for the operator
};

// Row 1 holds the titles; one row per record after it. Text columns carry the text format, date-time
// columns a date-time format; widths come from the grid (text fields without one get their size).
ExportOutcome exportWorkbook(TableReader& table, const Grid& grid, const QString& path,
                             const Progress& progress = {});

// Fixed-width text, UTF-8 with a byte-order mark, lines ending in CR LF. A column is as wide as its
// field's size (15 when none) and widened to hold its longest title or text and one space, so that
// every line stays aligned and can be read back. Line breaks and tabs inside texts become spaces.
ExportOutcome exportText(TableReader& table, const Grid& grid, const QString& path,
                         const Progress& progress = {});

ExportOutcome exportFile(TableReader& table, const Grid& grid, const QString& path,
                         const Progress& progress = {});

// Column width of a text export when the field has no size.
inline constexpr int kDefaultTextWidth = 15;
// Width of date-time columns in a workbook: holds "yyyy-mm-dd hh:mm:ss".
inline constexpr double kDateTimeColumnWidth = 19;

}  // namespace sheets

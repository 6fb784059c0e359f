// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// The live link to a spreadsheet program: LibreOffice Calc in a visible window, driven through a
// small helper process (python3 with the UNO bridge) that starts soffice with a private profile and
// a pipe to accept UNO connections. One link per process; it stays open from start to close.
namespace sheets {

enum class SheetWrite { Written, Cancelled, Failed };

struct LinkOptions {
    QString soffice;         // empty: "soffice" (or "libreoffice") from PATH
    QString python;          // empty: the system's python3
    bool headless = false;   // no window (tests)
    int startTimeoutMs = 90000;
    int callTimeoutMs = 120000;
};

class SpreadsheetLink {
public:
    explicit SpreadsheetLink(LinkOptions options = {});
    ~SpreadsheetLink();
    SpreadsheetLink(const SpreadsheetLink&) = delete;
    SpreadsheetLink& operator=(const SpreadsheetLink&) = delete;

    bool isOpen() const { return m_process != nullptr; }
    // Whether the last start failed because the program or its bridge is not installed.
    bool notInstalled() const { return m_notInstalled; }
    QString error() const { return m_error; }

    // A new workbook in a visible window with this caption; A1 centred vertically, blue, 16 points.
    bool start(const QString& caption);
    // The title in A1 and the headings of the fields from firstField on in row 2; text columns get the
    // text format, date-time columns a date-time format and width.
    bool writeTitle(const QString& title, const QVector<Field>& fields, const Grid& grid, int firstField);
    // Every record from the first, one row each from row 3, fields from firstField on. Progress is told
    // between blocks of rows. A cancel, or a record that cannot be read, puts the rows it covered back
    // as they were, formulas and formats with them (Cancelled, or Failed with the error).
    SheetWrite writeAll(TableReader& table, int firstField, const Progress& progress = {});
    // Rows from row 3 while column 1 is not empty, each a new record of the fields from firstField on
    // (empty cells write nothing). Stops at the first cell that cannot be converted. Progress is told
    // between blocks of rows (total: the rows up to the end of the sheet's used area); a cancel keeps
    // the whole records read before it, as an import does (cancelled, with their count).
    ImportOutcome readAll(ImportTarget& target, const QVector<Field>& fields, int firstField,
                          const Progress& progress = {});
    // What the program holds at a cell (row and column from 1): its text, value, font colour and size,
    // vertical alignment, its column's number format and width, the window caption. For checks.
    QJsonObject inspect(int row, int column);
    // The helper process (0 when none), for checks that it ended.
    qint64 helperPid() const;
    // Closes the workbook without saving and ends the program (errors ignored).
    void close();

    // Cell A1's font colour as the program takes it (RGB): blue.
    static constexpr int kTitleColor = 0x0000FF;
    static constexpr double kTitleSize = 16;

private:
    bool call(const QJsonObject& request, QJsonObject* answer, int timeoutMs);

    void drop();

    LinkOptions m_options;
    QProcess* m_process = nullptr;
    std::unique_ptr<QTemporaryDir> m_profile;
    bool m_notInstalled = false;
    QString m_error;
};

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

// Cells and rows as the readers of workbooks and text files hand them over, and the small
// conversions they share (spreadsheet date serials, display columns of a text).
namespace sheets {

struct Cell {
    enum class Type { Empty, Text, Number, DateTime, Boolean };
    Type type = Type::Empty;
    QString text;      // Text; also the display text of the other kinds
    double number = 0; // Number, Boolean (0 or 1)
    QDateTime dateTime;
    // Why the cell has no usable value (a formula never calculated, an error value); empty when it has.
    QString problem;

    static Cell fromText(const QString& text);
    static Cell fromNumber(double value);
    static Cell fromDateTime(const QDateTime& value);
    static Cell fromBoolean(bool value);

    bool isBlank() const
    {
        return problem.isEmpty() && (type == Type::Empty || (type == Type::Text && text.trimmed().isEmpty()));
    }
    // What the cell shows: integral numbers without decimals, date-times as "yyyy-MM-dd hh:mm:ss"
    // (the date alone at midnight).
    QString displayText() const;
};

struct SheetRow {
    int number = 0;       // from 1
    QVector<Cell> cells;  // index 0 is column 1; missing cells are empty
    const Cell& cell(int column) const;  // column from 1
};

// Rows of a sheet or file in order, one at a time, so that a large file never sits in memory.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row that holds something (row numbers may jump over empty rows); false at the end or
    // on an error (then error() is not empty).
    virtual bool next(SheetRow& row) = 0;
    virtual QString error() const = 0;
};

// Spreadsheet date serials (days since 1899-12-30, the fraction is the time of day); with
// date1904 the days count from 1904-01-01. Times are rounded to the second.
QDateTime dateTimeFromSerial(double serial, bool date1904 = false);
double serialFromDateTime(const QDateTime& value);

// Columns a text takes in a fixed-width file: East Asian wide characters take two.
int displayWidth(const QString& text);
// Inline: a fixed-width import asks it for every character of every line.
inline bool isWideCharacter(char32_t c)
{
    return c >= 0x1100 &&
           ((c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
            (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
            (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
            (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD));
}

// A "B12"-style reference: its column (from 1), or 0 when it is not one.
int columnOfReference(QStringView reference);
// The letters of a column (1 -> "A", 27 -> "AA").
QString columnName(int column);

// The largest sheet the workbook format holds.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

}  // namespace sheets

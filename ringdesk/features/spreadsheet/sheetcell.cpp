// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <cmath>

namespace sheets {

namespace {
// Day 0 of the serial dates: serial 45000 is the date 45000 days after it.
const QDate kEpoch1900(1899, 12, 30);
const QDate kEpoch1904(1904, 1, 1);
}  // namespace

Cell Cell::fromText(const QString& text)
{
    Cell c;
    c.type = Type::Text;
    c.text = text;
    return c;
}

Cell Cell::fromNumber(double value)
{
    Cell c;
    c.type = Type::Number;
    c.number = value;
    return c;
}

Cell Cell::fromDateTime(const QDateTime& value)
{
    Cell c;
    c.type = Type::DateTime;
    c.dateTime = value;
    return c;
}

Cell Cell::fromBoolean(bool value)
{
    Cell c;
    c.type = Type::Boolean;
    // A boolean keeps its value in number as 1 or 0, which displayText tests with number != 0.
    c.number = value ? 1 : 0;
    return c;
}

QString Cell::displayText() const
{
    switch (type) {
    case Type::Empty:
        return {};
    case Type::Text:
        return text;
    case Type::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::DateTime:
        if (dateTime.time() == QTime(0, 0))
            return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
        return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Type::Number:
        // Telephone numbers stored as numbers must come back as their digits.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return {};
}

const Cell& SheetRow::cell(int column) const
{
    // A static empty cell gives a reference that stays valid for columns outside the row,
    // including 0 and negatives.
    static const Cell empty;
    return column >= 1 && column <= cells.size() ? cells[column - 1] : empty;
}

QDateTime dateTimeFromSerial(double serial, bool date1904)
{
    // Non-finite, negative and too large serials give an invalid QDateTime.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)  // up to 9999-12-31
        return {};
    // Rounded to whole seconds before the split: 1.5 gives 129600 s, which is day 1 and 43200 s,
    // i.e. 12:00:00.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    const QDate day = (date1904 ? kEpoch1904 : kEpoch1900).addDays(seconds / 86400);
    return QDateTime(day, QTime(0, 0).addSecs(int(seconds % 86400)));
}

double serialFromDateTime(const QDateTime& value)
{
    // Always counts from the 1900 epoch; there is no 1904 form here.
    const qint64 days = kEpoch1900.daysTo(value.date());
    return double(days) + double(QTime(0, 0).secsTo(value.time())) / 86400.0;
}

int displayWidth(const QString& text)
{
    int width = 0;
    // Wide characters count two: "ab中" takes 4 columns.
    for (char32_t c : text.toUcs4())
        width += isWideCharacter(c) ? 2 : 1;
    return width;
}

int columnOfReference(QStringView reference)
{
    int column = 0;
    int i = 0;
    // Reads the leading letters, A to Z in either case; any other letter, or a value above
    // kMaxSheetColumns, gives 0. For "AB12", A gives 1 and B gives 1 × 26 + 2 = 28; what follows
    // the letters is not checked.
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        column = column * 26 + (c - u'A' + 1);
        if (column > kMaxSheetColumns)
            return 0;
    }
    return i > 0 ? column : 0;
}

QString columnName(int column)
{
    QString name;
    while (column > 0) {
        // Letters without a zero digit: for 28, rem 1 gives 'B' and leaves 1, then rem 0 gives
        // 'A', so the result is "AB". A column of 0 or less gives an empty name.
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

}  // namespace sheets

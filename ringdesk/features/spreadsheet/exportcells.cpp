// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/exportcells.h"

#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <QDate>
#include <QDateTime>

namespace sheets {

namespace {

// Only these metatypes count as numbers; Bool, Char, and strings holding digits all return false.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Returns -1 on the first non-digit, so "2O" rejects the whole field. The caller must keep at +
// count within the text.
int digits(QStringView t, int at, int count)
{
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd hh:mm:ss", the way the program stores date-times, read without a format parser.
bool storedParts(QStringView t, DateTimeParts& p)
{
    // Separators are checked at fixed positions and the length must be exactly 19. Single-digit
    // months or fractional seconds therefore fail here and are left to the general conversion.
    if (t.size() != 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return false;
    p.year = digits(t, 0, 4);
    p.month = digits(t, 5, 2);
    p.day = digits(t, 8, 2);
    p.hour = digits(t, 11, 2);
    p.minute = digits(t, 14, 2);
    p.second = digits(t, 17, 2);
    // QDate::isValid covers month lengths and leap years; a second value of 60 is rejected.
    return p.year >= 0 && p.month >= 0 && p.day >= 0 && QDate::isValid(p.year, p.month, p.day) &&
           p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 && p.second < 60;
}

}  // namespace

CellAs cellAsFor(const Field& field)
{
    // Other deliberately falls through to Number; the switch has no default, so a new kind has to
    // be handled explicitly.
    switch (field.kind) {
    case FieldKind::DateTime:
        return CellAs::DateTime;
    case FieldKind::Text:
        return CellAs::Text;
    case FieldKind::Other:
        break;
    }
    return CellAs::Number;
}

bool dateTimeParts(const QVariant& value, DateTimeParts& parts)
{
    if (value.isNull())
        return false;
    // A string in the stored layout is split directly. Any other value goes through valueDateTime,
    // and an invalid result gives false.
    if (value.typeId() == QMetaType::QString &&
        storedParts(*static_cast<const QString*>(value.constData()), parts))
        return true;
    const QDateTime dt = valueDateTime(value);
    if (!dt.isValid())
        return false;
    parts = {dt.date().year(), dt.date().month(),  dt.date().day(),
             dt.time().hour(), dt.time().minute(), dt.time().second()};
    return true;
}

QString cellText(const QVariant& value, FieldKind kind)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        DateTimeParts unused;
        // Text is kept as it is unless the field is a date-time and the text is not in the stored
        // layout; only then does valueText format it.
        if (kind != FieldKind::DateTime || storedParts(text, unused))
            return text;
    }
    return valueText(value, kind);
}

double dateSerial(const DateTimeParts& parts)
{
    // Whole days since the epoch plus the time of day as a fraction of 86400 s. A day after the
    // epoch at 06:00:00 gives 1.25.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const qint64 days = QDate(parts.year, parts.month, parts.day).toJulianDay() - epoch;
    return double(days) + double(parts.hour * 3600 + parts.minute * 60 + parts.second) / 86400.0;
}

int textColumns(QStringView text)
{
    int width = 0;
    // Code points below U+1100 count one column without further checks. A surrogate pair is joined
    // into one code point before isWideCharacter, so "ab" followed by one wide character counts 4.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x1100) {
            ++width;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        width += isWideCharacter(c) ? 2 : 1;
    }
    return width;
}

QString oneLine(QString text)
{
    // Returns the string untouched when it has no CR, LF or tab. Otherwise each of them becomes
    // one space and the length is kept, so "a\r\nb" becomes "a", two spaces, "b".
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\t'))
        return text;
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

bool isNumberValue(const QVariant& value)
{
    // Decided by the stored type alone, never by the content.
    return isNumberType(value.typeId());
}

}  // namespace sheets

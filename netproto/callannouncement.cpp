// SPDX-License-Identifier: GPL-3.0-or-later
#include "netproto/callannouncement.h"

namespace callannouncement {
namespace {

// A call number never holds a space and is short; anything longer is no announcement.
constexpr qsizetype kMaxNumber = 64;
constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
constexpr qsizetype kShapeSize = sizeof(kShape) - 1;
// "#", the longest number, a space and the date-time.
constexpr qsizetype kMaxAnnouncement = 1 + kMaxNumber + 1 + kShapeSize;
// The service's replies and notices are short; a longer text is garbage.
constexpr qsizetype kMaxText = 4096;
constexpr qsizetype kExcerpt = 40;

bool fitsShape(QStringView s)
{
    if (s.size() > kShapeSize)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool digit = s[i] >= u'0' && s[i] <= u'9';
        if (kShape[i] == 'd' ? !digit : s[i] != QChar::fromLatin1(kShape[i]))
            return false;
    }
    return true;
}

enum class At { Complete, Incomplete, No };

// Whether an announcement begins at the "#" at pos: complete (length set, "#" included), still
// arriving, or none. The number runs up to the first space, so one holding "#" stays one number;
// the announcement ends with its date-time, whatever follows.
At announcementAt(const QString& text, qsizetype pos, qsizetype& length)
{
    // A number never begins with "#": in a run of them only the last can begin an announcement,
    // so a flood of "#" does not swallow the call behind it.
    if (pos + 1 < text.size() && text[pos + 1] == u'#')
        return At::No;
    // The space is looked for only as far as a number may reach: every "#" of a long text
    // costs the same few steps, so cutting stays linear.
    const QStringView number = QStringView(text).mid(pos + 1, kMaxNumber + 1);
    const qsizetype found = number.indexOf(u' ');
    if (found < 0)
        return number.size() <= kMaxNumber ? At::Incomplete : At::No;
    const qsizetype space = pos + 1 + found;
    const QStringView date = QStringView(text).mid(space + 1, kShapeSize);
    if (!fitsShape(date))
        return At::No;
    if (date.size() < kShapeSize)
        return At::Incomplete;
    length = space + 1 + kShapeSize - pos;
    return At::Complete;
}

// The first "#" at or after from that begins an announcement, complete or still arriving.
qsizetype nextAnnouncement(const QString& text, qsizetype from)
{
    for (qsizetype i = text.indexOf(u'#', from); i >= 0; i = text.indexOf(u'#', i + 1)) {
        qsizetype length = 0;
        if (announcementAt(text, i, length) != At::No)
            return i;
    }
    return -1;
}

// A part of a date-time, taken up to its separator; a missing separator leaves it 0.
int takePart(QString& rest, QChar separator)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        return 0;
    const int value = rest.left(at).toInt();
    rest.remove(0, at + 1);
    return value;
}

}  // namespace

QString callTime(const QDateTime& time)
{
    return time.toString(QStringLiteral(" yyyy-MM-dd hh:mm:ss"));
}

QString callItem(const QString& number, const QDateTime& time)
{
    return number + callTime(time);
}

QString announcement(const QString& number, const QDateTime& time)
{
    return QLatin1Char('#') + callItem(number, time);
}

QString callCountNotice(qint64 n)
{
    return QStringLiteral("Call ") + QString::number(n);
}

bool ParseCallItem(const QString& item, QString& number, QDateTime& time)
{
    QString rest = item.trimmed();
    QString parsedNumber;
    const qsizetype space = rest.indexOf(u' ');
    if (space >= 0) {
        parsedNumber = rest.left(space);
        rest.remove(0, space + 1);
    }
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    const int year = takePart(rest, u'-');
    const int month = takePart(rest, u'-');
    const int day = takePart(rest, u' ');
    const int hour = takePart(rest, u':');
    const int minute = takePart(rest, u':');
    const int second = rest.toInt();
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second, 0);
    if (!date.isValid() || !clock.isValid())
        return false;
    // A date the local time zone cannot place (far outside its tables) is no call time either.
    const QDateTime parsed(date, clock);
    if (!parsed.isValid())
        return false;
    number = parsedNumber;
    time = parsed;
    return true;
}

Split splitReceived(const QString& text)
{
    Split split;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] != u'#') {
            const qsizetype next = nextAnnouncement(text, pos);
            const qsizetype end = next < 0 ? text.size() : next;
            if (end - pos > kMaxText)
                split.pieces.append({Piece::Overlong, text.mid(pos, kExcerpt), end});
            else
                split.pieces.append({Piece::Text, text.mid(pos, end - pos), end});
            pos = end;
            continue;
        }
        qsizetype length = 0;
        const At at = announcementAt(text, pos, length);
        if (at == At::Incomplete)
            break;
        if (at == At::No) {
            // Not the service's form: up to the next announcement, as one item; a stub of three
            // characters or fewer announces nothing.
            const qsizetype next = nextAnnouncement(text, pos + 1);
            length = (next < 0 ? text.size() : next) - pos;
            if (length > kMaxAnnouncement)
                split.pieces.append({Piece::Overlong, text.mid(pos, kExcerpt), pos + length});
            else if (length - 1 > 3)
                split.pieces.append({Piece::Announcement, text.mid(pos + 1, length - 1), pos + length});
        } else {
            split.pieces.append({Piece::Announcement, text.mid(pos + 1, length - 1), pos + length});
        }
        pos += length;
    }
    split.consumed = pos;
    return split;
}

bool isCallNumber(QStringView number)
{
    if (number.isEmpty() || number.size() > kMaxNumber)
        return false;
    bool digit = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'+'   ? i != 0
                 : c == u'-' ? i == 0 || i == number.size() - 1
                 : c == u'#' ? i == 0
                             : c != u'*')
            return false;
    }
    return digit;
}

ItemFault ReadCall(const QString& item, QString& number, QDateTime& time)
{
    // The number follows the "#" at once.
    const qsizetype space = item.indexOf(u' ');
    if (space < 0 || !isCallNumber(QStringView(item).left(space)))
        return ItemFault::Number;
    if (!ParseCallItem(item, number, time))
        return ItemFault::Time;
    return ItemFault::None;
}

Start announcementStart(const QString& text)
{
    if (!text.startsWith(u'#'))
        return Start::No;
    qsizetype length = 0;
    switch (announcementAt(text, 0, length)) {
    case At::Complete:
        return Start::Complete;
    case At::Incomplete:
        return Start::Incomplete;
    default:
        return Start::No;
    }
}

qsizetype wholeCharacters(const QByteArray& bytes, bool utf8)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        qsizetype length = 1;
        if (utf8) {
            if (b >= 0xF0 && b <= 0xF4)
                length = 4;
            else if (b >= 0xE0)
                length = b <= 0xEF ? 3 : 1;
            else if (b >= 0xC2)
                length = 2;
        } else if (b >= 0x81 && b <= 0xFE) {
            // GB18030: two bytes, or four when the second is a digit.
            if (i + 1 >= n)
                return i;
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            length = second >= 0x30 && second <= 0x39 ? 4 : 2;
        }
        if (i + length > n)
            return i;
        i += length;
    }
    return n;
}

bool isCallCountNotice(const QString& text)
{
    qint64 n = 0;
    return readCallCountNotice(text, n);
}

bool readCallCountNotice(const QString& text, qint64& n)
{
    if (!text.startsWith(QLatin1String("Call ")))
        return false;
    bool ok = false;
    const qint64 read = text.mid(5).trimmed().toLongLong(&ok);
    if (ok)
        n = read;
    return ok;
}

}  // namespace callannouncement

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The text the listening service sends to its clients has no framing: announcements ("#" + number
// + " yyyy-mm-dd hh:nn:ss") and other texts may run together or arrive in pieces. The service writes
// them with the writers below; the desk's link cuts what it receives into pieces with the readers.
namespace callannouncement {

// " yyyy-mm-dd hh:nn:ss", with the leading space, as call times travel.
QString callTime(const QDateTime& time);
// number + callTime: a queued call as "get all" and "read all" send it.
QString callItem(const QString& number, const QDateTime& time);
// "#" + callItem: the announcement of a call when numbers are sent, and a "read <since>" record.
QString announcement(const QString& number, const QDateTime& time);
// "Call " + n: the notice of queued calls when numbers are not sent.
QString callCountNotice(qint64 n);

// One call item (number, a space, "yyyy-mm-dd hh:nn:ss"), read field by field. True with number and
// time when they form a valid date-time; false, leaving both untouched, otherwise.
bool ParseCallItem(const QString& item, QString& number, QDateTime& time);

// Whether a number is one an exchange sends: digits, "*", "#" after the first character, a "+" in
// front and "-" between.
bool isCallNumber(QStringView number);

// A call item checked before it becomes a call: a call number, a space and a valid date-time.
// None: number and time are set; otherwise both stay untouched.
enum class ItemFault { None, Number, Time };
ItemFault ReadCall(const QString& item, QString& number, QDateTime& time);  // item without "#"

struct Piece {
    // Overlong: a "#" item longer than any announcement, or a text longer than any reply; text
    // holds only its beginning.
    enum Kind { Text, Announcement, Overlong };
    Kind kind = Text;
    QString text;       // an announcement without its "#"
    qsizetype end = 0;  // where the piece ends in the text (a dropped stub before it included)
};

// The pieces at the front of `text`, in order, and how many characters they used. What is left is
// the beginning of an announcement still arriving: "#", a number and part of its date-time.
struct Split {
    QList<Piece> pieces;
    qsizetype consumed = 0;
};
Split splitReceived(const QString& text);

// Whether text begins with a whole announcement, with the beginning of one still arriving, or with
// neither.
enum class Start { Complete, Incomplete, No };
Start announcementStart(const QString& text);

// How many leading bytes of `bytes` are whole characters of the code page (GB18030, or UTF-8 when
// utf8); the rest is a character cut in two by the network.
qsizetype wholeCharacters(const QByteArray& bytes, bool utf8);

// Whether text is "Call " + a number: the service's notice when it does not send numbers.
bool isCallCountNotice(const QString& text);
// The same, with the number read into n (untouched when false).
bool readCallCountNotice(const QString& text, qint64& n);

}  // namespace callannouncement

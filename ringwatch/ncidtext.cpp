// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ncidtext.h"

namespace ncidtext {

namespace {

// Encodes to UTF-8 before appending the newline, so every protocol line goes out as UTF-8 bytes
// ending in exactly one "\n".
QByteArray lineOf(const QString& text)
{
    return text.toUtf8() + '\n';
}

}  // namespace

QString field(const QString& text)
{
    QString out = text;
    // Works on a copy, one character at a time. "*" separates fields in callFields, so "A*B" would
    // split a value and becomes "A-B". Line and paragraph separators are not in the Other_Control
    // category, so they are listed on their own.
    for (QChar& c : out) {
        if (c == u'*')
            c = u'-';
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return out;
}

QString callFields(const QString& number, const QDateTime& time, const QString& lineId, const QString& name)
{
    // A name that is empty or only blanks shows as "NO NAME". Any other name is cleaned with
    // field() but not trimmed, so " Ann " keeps its blanks.
    const QString shownName = name.trimmed().isEmpty() ? QStringLiteral("NO NAME") : field(name);
    // Uses the QDateTime's own time zone and drops the seconds. For example, 5 March 2024 08:07
    // gives "03052024" and "0807".
    return QStringLiteral("*DATE*%1*TIME*%2*LINE*%3*NMBR*%4*MESG*NONE*NAME*%5*")
        .arg(time.toString(QStringLiteral("MMddyyyy")), time.toString(QStringLiteral("hhmm")), field(lineId),
             field(number), shownName);
}

QByteArray startup(const QString& version, const std::vector<QueuedCall>& queued, const QString& lineId)
{
    QByteArray out = lineOf(QStringLiteral("200 Server: ringwatch ") + version);
    out += lineOf(QStringLiteral("210 API: 1.0 Feature Set 1"));
    // With nothing queued, the "254"/"250" pair around the log is left out and only "252" is sent.
    if (queued.empty()) {
        out += lineOf(QStringLiteral("252 Call log empty"));
    } else {
        out += lineOf(QStringLiteral("254 Start of call log"));
        // The shared area keeps no names: the log lines carry none.
        for (const QueuedCall& call : queued)
            out += lineOf(QStringLiteral("CIDLOG: ") + callFields(call.number, call.time, lineId, {}));
        out += lineOf(QStringLiteral("250 End of call log"));
    }
    out += lineOf(QStringLiteral("300 End of connection startup"));
    return out;
}

QByteArray announcement(const AnnouncedCall& call, const QString& lineId)
{
    // Keyed digits skip callFields, so no time, line or name goes with them.
    if (call.keyedDigits)
        return lineOf(QStringLiteral("MSG: DTMF ") + field(call.number));
    return lineOf(QStringLiteral("CID: ") + callFields(call.number, call.time, lineId, call.name));
}

ClientLine parseClientLine(const QByteArray& line)
{
    // trimmed() removes a trailing "\r\n" or blanks. The comparison is case-sensitive, so
    // "goodbye" is ignored.
    return line.trimmed() == "GOODBYE" ? ClientLine::Goodbye : ClientLine::Ignore;
}

}  // namespace ncidtext

// SPDX-License-Identifier: GPL-3.0-or-later
#include "netproto/replies.h"

namespace netproto {

// The reply text is appended exactly as the request wrote it, so blanks or letters in the
// requested port come back unchanged.
QString changeSocketPortTo(const QString& requested)
{
    return QStringLiteral("Change Socket Port To ") + requested;
}

QString tellNoCount(int n)
{
    return QStringLiteral("Tell No Count ") + QString::number(n);
}

QString connectionId(int n)
{
    return QStringLiteral("Conn id=") + QString::number(n);
}

QString connectionCount(int n)
{
    return QStringLiteral("Conn Count=") + QString::number(n);
}

QString greeting(const QString& address, int connections)
{
    // The mark after "Successful" is the fullwidth character U+FF01, not an ASCII "!".
    return address + QStringLiteral(" Link Successful！ ") + QString::number(connections);
}

QString timeReply(const QDateTime& time)
{
    // Qt's "z" drops trailing zeros; the protocol drops leading ones (5 ms is ".5").
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.")) + QString::number(time.time().msec());
}

// Trims first, so blanks and a trailing "\r\n" pass. The part after the last dot is read as a
// plain integer: ".5" and ".05" both give 5 ms, ".1000" is refused, and with no dot the
// milliseconds are 0. Example: " 2024-03-05 08:07:06.5\r\n" gives 08:07:06 plus 5 ms.
std::optional<QDateTime> readTimeReply(const QString& text)
{
    const QString answer = text.trimmed();
    const qsizetype dot = answer.lastIndexOf(u'.');
    const QDateTime time =
        QDateTime::fromString(dot < 0 ? answer : answer.left(dot), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    bool msOk = dot < 0;
    const int ms = dot < 0 ? 0 : answer.mid(dot + 1).toInt(&msOk);
    if (!time.isValid() || !msOk || ms < 0 || ms >= 1000)
        return std::nullopt;
    return time.addMSecs(ms);
}

QString checkConnected()
{
    return QStringLiteral("Check Connected");
}

bool isCheckConnected(const QString& text)
{
    // Compares the whole text, ignoring only letter case, so "Check Connected!" or a trailing
    // blank does not match.
    return text.compare(checkConnected(), Qt::CaseInsensitive) == 0;
}

}  // namespace netproto

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/protocoltext.h"

#include <QRegularExpression>
#include <QStringList>

namespace protocoltext {

QString logPrefix(const QDateTime& time)
{
    // "d" gives the day without a leading zero and the brackets are copied as they are, so day 5
    // at 08:07:06 gives "[5 08:07:06]".
    return time.toString(QStringLiteral("[d hh:mm:ss]"));
}

bool isDigitsAndDots(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        // Raw UTF-16 code units are compared, so full-width or other digits that QChar::isDigit
        // accepts are rejected.
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.')) {
            return false;
        }
    }
    return true;
}

bool isClientAllowed(const QString& allowedList, const QString& address)
{
    if (address.isEmpty()) {
        return false;
    }
    // Lists were written with ";" by convention, but also with ",", blanks or the full-width "；"
    // of a Chinese input method; any of them separates entries.
    static const QRegularExpression separators(QStringLiteral("[;,\\s\\x{FF1B}]+"));
    const QStringList entries = allowedList.split(separators, Qt::SkipEmptyParts);
    // A list made only of separators has no entries, so it allows everyone, just like an empty
    // one; otherwise only an exact, whole match allows the address.
    return entries.isEmpty() || entries.contains(address);
}

QString failureText(SocketFailure failure)
{
    // Other and any value outside the enum fall through to the E5 text.
    switch (failure) {
    case SocketFailure::Send:
        return QStringLiteral("E3 :An error occurred when trying to write to the socket connection.");
    case SocketFailure::Receive:
        return QStringLiteral("E4 :An error occurred when trying to read from the socket connection.");
    case SocketFailure::Connect:
        return QStringLiteral("E1 :A connection request that was already accepted could not be completed.");
    case SocketFailure::Close:
        return QStringLiteral("E2 :An error occurred when trying to close a connection.");
    case SocketFailure::Other:
        break;
    }
    return QStringLiteral("E5 :The socket received an error message.");
}

}  // namespace protocoltext

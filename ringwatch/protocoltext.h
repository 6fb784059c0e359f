// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// Fixed texts of the service's log and its client rules, apart from any socket so that the box
// session and the tests can use them too. What travels to clients is written in netproto.
namespace protocoltext {

// "[D HH:NN:SS]": day of the month without leading zero, then the time.
QString logPrefix(const QDateTime& time);

// A non-empty text made only of 0..9 and ".".
bool isDigitsAndDots(const QString& text);

// The allowed-client list: addresses separated by ";", ",", blanks or the full-width "；" (any
// mix). Empty allows everybody; otherwise the address must equal one listed entry as a whole. An
// empty address is never allowed.
bool isClientAllowed(const QString& allowedList, const QString& address);

// Socket failures as the log names them.
enum class SocketFailure { Send, Receive, Connect, Close, Other };
QString failureText(SocketFailure failure);  // "E3 :An error occurred when …" and the others

}  // namespace protocoltext

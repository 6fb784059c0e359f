#pragma once

#include <QDateTime>
#include <QString>

// Fixed texts and formats of the service's TCP protocol and log, apart from any socket so that
// the box session and the tests can use them too.
namespace protocoltext {

inline constexpr int kDefaultPort = 3825;

// " yyyy-mm-dd hh:nn:ss", with the leading space, as call times travel.
QString callTime(const QDateTime& time);
// "#" + number + callTime: the announcement of a call when numbers are sent.
QString callAnnouncement(const QString& number, const QDateTime& time);
// "Call " + n.
QString callNotice(int n);
// "yyyy-mm-dd hh:nn:ss.z", z being the milliseconds without leading zeros.
QString timeReply(const QDateTime& time);
// "[D HH:NN:SS]": day of the month without leading zero, then the time.
QString logPrefix(const QDateTime& time);
// address + " Link Successful！ " + connection count.
QString greeting(const QString& address, int connections);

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

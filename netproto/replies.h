// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include <optional>

// What the service sends its clients besides call announcements: the replies to commands and the
// connection check. The desk shows most replies as they come; the ones it acts on have a reader.
namespace netproto {

namespace reply {
inline constexpr QLatin1String kUnknownMessage("Unknown Message");
inline constexpr QLatin1String kNone("none");  // a queue read that found nothing
inline constexpr QLatin1String kIllegalConnection("Illeagal Connection!");
inline constexpr QLatin1String kChangePortSuccessful("Change Port Successful");
inline constexpr QLatin1String kChangeSocketPortFailure("Change Socket Port Failure");
inline constexpr QLatin1String kNotConnect("Not Connect");
inline constexpr QLatin1String kOpenAlready("Open already");
inline constexpr QLatin1String kOpenSuccessful("Open successful");
inline constexpr QLatin1String kOpenNotSuccessful("Open not successful");
inline constexpr QLatin1String kCloseSuccessful("Close successful");
inline constexpr QLatin1String kCloseAlready("Close already");
inline constexpr QLatin1String kErrorTeleNo("Error Tele No");
inline constexpr QLatin1String kDialSuccessful("Dial Successful");
inline constexpr QLatin1String kDialFailure("Dial Failure");
}  // namespace reply

// "Change Socket Port To " + the port as the request wrote it.
QString changeSocketPortTo(const QString& requested);
// "Tell No Count " + n.
QString tellNoCount(int n);
// "Conn id=" + n.
QString connectionId(int n);
// "Conn Count=" + n.
QString connectionCount(int n);
// address + " Link Successful！ " + connection count: the greeting of a new connection.
QString greeting(const QString& address, int connections);

// "yyyy-mm-dd hh:nn:ss.z", z being the milliseconds without leading zeros.
QString timeReply(const QDateTime& time);
// The time a time reply names (blanks around it allowed), milliseconds included; none when the
// text is no time reply.
std::optional<QDateTime> readTimeReply(const QString& text);

// The service's check that a client is still there; the client answers with connectedReport.
QString checkConnected();
bool isCheckConnected(const QString& text);  // any letter case

}  // namespace netproto

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/announcedcall.h"
#include "ringwatch/callqueue.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The lines of the Network Caller ID client protocol that the service sends, each ending in "\n".
// Apart from any socket so that tests and the fuzzers can use them.
namespace ncidtext {

inline constexpr int kUsualPort = 3333;

// A field value that cannot break the line: "*" becomes "-", control characters become blanks.
QString field(const QString& text);

// "*DATE*mmddyyyy*TIME*hhmm*LINE*<line>*NMBR*<number>*MESG*NONE*NAME*<name or NO NAME>*".
QString callFields(const QString& number, const QDateTime& time, const QString& lineId, const QString& name);

// What a client gets on connecting: server and API lines, the queued calls as a call log (oldest
// first), the end of the start-up.
QByteArray startup(const QString& version, const std::vector<QueuedCall>& queued, const QString& lineId);

// The line for an announced call: "CID: …", or "MSG: DTMF <digits>" for keyed digits.
QByteArray announcement(const AnnouncedCall& call, const QString& lineId);

// What a line from a client asks for.
enum class ClientLine { Ignore, Goodbye };
ClientLine parseClientLine(const QByteArray& line);

}  // namespace ncidtext

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/announcedcall.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace callmessage {

// ISO 8601 with the offset from UTC, e.g. "2024-03-05T08:07:06+08:00".
QString isoTime(const QDateTime& time);

// The one JSON message every output sends for a call:
// {"number":…,"time":…,"name":…,"line":…,"keyedDigits":…}, compact, UTF-8.
QByteArray json(const AnnouncedCall& call, const QString& line);

}  // namespace callmessage

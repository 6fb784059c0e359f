// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/boxsessionpolicy.h"

#include "boxlink/protocol/calldate.h"

namespace boxlink {

// Splits now into six fields for ParseBoxTime and builds a local QDateTime from the six fields it
// returns; milliseconds of now are not passed on.
QDateTime boxCallTime(const std::string& dateText, const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    const BoxDateTime parsed =
        ParseBoxTime(dateText, {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    return QDateTime(QDate(parsed.year, parsed.month, parsed.day),
                     QTime(parsed.hour, parsed.minute, parsed.second));
}

// The base rule; ClientSessionPolicy overrides it.
QDateTime BoxSessionPolicy::callTime(const std::string& dateText, const QDateTime& now) const
{
    return boxCallTime(dateText, now);
}

}  // namespace boxlink

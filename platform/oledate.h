// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

// OLE automation dates, as the shared call area stores call times: days since 1899-12-30 00:00 as a
// double, the fraction being the local time of day. Before the epoch the fraction still counts
// forward (-1.25 is 1899-12-29 06:00). The one conversion of the suite: plain C++, so that
// libringshare (no Qt) and the Qt programs both use it.
namespace oledate {

struct LocalDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const LocalDateTime&) const = default;
};

double fromLocal(const LocalDateTime& t);
LocalDateTime toLocal(double oleDate);  // rounded to the millisecond
double now();                           // the current local date-time

}  // namespace oledate

#pragma once

#include <ctime>

// OLE automation dates: days since 1899-12-30 00:00 as a double, the fraction being the time of
// day. Before the epoch the fraction still counts forward (-1.25 is 1899-12-29 06:00).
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

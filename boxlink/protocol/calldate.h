// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace boxlink {

// A local date and time without time zone, as the exchange and the PC clock give it.
struct BoxDateTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const BoxDateTime&) const = default;
};

// The date-time of a call from the box's MMDDhhmm text. The exchange sends no year: it is taken
// from `now`, except that December seen in January is last year and January seen in December is
// next year. Any text that is not eight digits forming a real date and time gives `now`.
BoxDateTime ParseBoxTime(std::string_view dateText, const BoxDateTime& now);

// True for a real calendar date (leap years included) and a time of day.
bool isValidDateTime(const BoxDateTime& value);

} // namespace boxlink

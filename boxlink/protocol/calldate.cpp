// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/calldate.h"

#include <chrono>

namespace boxlink {

namespace {

int twoDigits(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

bool isValidDateTime(const BoxDateTime& v)
{
    using namespace std::chrono;
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > 31)
        return false;
    const year_month_day date{year{v.year}, month{static_cast<unsigned>(v.month)},
                              day{static_cast<unsigned>(v.day)}};
    return date.ok() && v.hour >= 0 && v.hour < 24 && v.minute >= 0 && v.minute < 60 && v.second >= 0 &&
           v.second < 60;
}

BoxDateTime ParseBoxTime(std::string_view text, const BoxDateTime& now)
{
    // Shorter texts, and texts with a full stop (which ringwatch lets through its character test),
    // cannot be read as a date; both fall back to the PC clock like every other bad date.
    if (text.size() < 8)
        return now;
    for (char c : text) {
        if (c < '0' || c > '9')
            return now;
    }

    BoxDateTime result;
    result.month = twoDigits(text, 0);
    result.day = twoDigits(text, 2);
    result.hour = twoDigits(text, 4);
    result.minute = twoDigits(text, 6);
    result.second = 0;
    result.year = now.year;
    if (result.month == 12 && now.month == 1)
        result.year = now.year - 1;
    else if (result.month == 1 && now.month == 12)
        result.year = now.year + 1;

    return isValidDateTime(result) ? result : now;
}

} // namespace boxlink

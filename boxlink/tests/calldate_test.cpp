// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/calldate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace boxlink {
// gtest uses this PrintTo to show a BoxDateTime in a failure message.
void PrintTo(const BoxDateTime& v, std::ostream* os)
{
    *os << v.year << '-' << v.month << '-' << v.day << ' ' << v.hour << ':' << v.minute << ':' << v.second;
}
} // namespace boxlink

using namespace boxlink;

namespace {

TEST(CallDate, DateTexts)
{
    // Fields run year, month, day, hour, minute, second, as PrintTo prints them.
    const BoxDateTime may{2009, 5, 3, 10, 11, 12};
    const BoxDateTime newYear{2027, 1, 1, 0, 0, 30};
    const BoxDateTime newYearsEve{2026, 12, 31, 23, 59, 59};
    const BoxDateTime leapYear{2028, 2, 10, 8, 0, 0};
    // The text is month, day, hour and minute, MMDDhhmm, and the year comes from now. December
    // text read in January goes back a year, and January text read in December goes forward a
    // year. Other months keep now's year: "05011234" on New Year's Eve gives 2026-05-01. Seconds
    // are always 0. Any text that does not read as a valid date returns now unchanged.
    struct Case {
        const char* text;
        BoxDateTime now;
        BoxDateTime expected;
    } const cases[] = {
        {"05011234", may, {2009, 5, 1, 12, 34, 0}},
        {"12312359", newYear, {2026, 12, 31, 23, 59, 0}}, // last year's December
        {"01010000", newYearsEve, {2027, 1, 1, 0, 0, 0}}, // next year's January
        {"12312359", newYearsEve, {2026, 12, 31, 23, 59, 0}},
        {"01010000", newYear, {2027, 1, 1, 0, 0, 0}},
        {"11301200", newYear, {2027, 11, 30, 12, 0, 0}}, // only December turns back
        {"02301200", may, may},                          // 30 February
        {"02291200", may, may},                          // 2009 is no leap year
        {"02291200", leapYear, {2028, 2, 29, 12, 0, 0}},
        {"13011200", may, may},
        {"00011200", may, may},
        {"05002400", may, may},
        {"05012400", may, may},
        {"05011260", may, may},
        {"", may, may},
        {"0501123", may, may},
        {"0501.234", may, may},
        {"0501 234", may, may},
        {"05011234", newYearsEve, {2026, 5, 1, 12, 34, 0}},
        {"0501123499", may, {2009, 5, 1, 12, 34, 0}}, // digits beyond the eighth are not read
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBoxTime(c.text, c.now), c.expected) << "'" << c.text << "'";
}

} // namespace

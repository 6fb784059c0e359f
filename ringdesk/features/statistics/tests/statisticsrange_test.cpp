// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/statisticsrange.h"

#include <gtest/gtest.h>

namespace {

// what names the case in failure output; today is the day daysOf counts from.
struct RangeCase {
    const char* what;
    StatisticsRange range;
    QDate today, from, to;
};

class StatisticsRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StatisticsRangeTest, GivesTheFirstAndLastDay)
{
    const RangeCase& c = GetParam();
    const DayRange days = daysOf(c.range, c.today);
    EXPECT_EQ(days.from, c.from) << c.what;
    EXPECT_EQ(days.to, c.to) << c.what;
}

// 6 March 2024 is a Wednesday, so its week runs from Monday 4 March. Sunday 10 March still ends
// that week. Last30Days from 6 March starts on 6 February: 29 days earlier, because February 2024
// has 29 days, which makes 30 days counting both ends.
INSTANTIATE_TEST_SUITE_P(
    Ranges, StatisticsRangeTest,
    ::testing::Values(
        RangeCase{"today", StatisticsRange::Today, QDate(2024, 3, 6), QDate(2024, 3, 6), QDate(2024, 3, 6)},
        RangeCase{"week from Monday", StatisticsRange::ThisWeek, QDate(2024, 3, 6), QDate(2024, 3, 4),
                  QDate(2024, 3, 6)},
        RangeCase{"Sunday ends the week", StatisticsRange::ThisWeek, QDate(2024, 3, 10), QDate(2024, 3, 4),
                  QDate(2024, 3, 10)},
        RangeCase{"Monday starts one", StatisticsRange::ThisWeek, QDate(2024, 3, 4), QDate(2024, 3, 4),
                  QDate(2024, 3, 4)},
        RangeCase{"month", StatisticsRange::ThisMonth, QDate(2024, 3, 6), QDate(2024, 3, 1), QDate(2024, 3, 6)},
        RangeCase{"30 days over a leap day", StatisticsRange::Last30Days, QDate(2024, 3, 6), QDate(2024, 2, 6),
                  QDate(2024, 3, 6)}));

TEST(StatisticsChosenRange, IsPutInOrder)
{
    // The chosen dates come in reverse order, and daysOf returns them earliest first.
    const DayRange days =
        daysOf(StatisticsRange::Chosen, QDate(2024, 3, 6), {QDate(2024, 2, 10), QDate(2024, 1, 5)});
    EXPECT_EQ(days.from, QDate(2024, 1, 5));
    EXPECT_EQ(days.to, QDate(2024, 2, 10));
}

}  // namespace

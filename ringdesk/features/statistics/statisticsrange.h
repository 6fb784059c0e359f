// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

// The ranges the statistics window offers, as first and last day (both included).
enum class StatisticsRange { Today, ThisWeek, ThisMonth, Last30Days, Chosen };

struct DayRange {
    QDate from, to;
};

// The days of a range seen on `today`; weeks start on Monday. Chosen answers `chosen` in order.
DayRange daysOf(StatisticsRange range, const QDate& today, const DayRange& chosen = {});

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/statisticsrange.h"

DayRange daysOf(StatisticsRange range, const QDate& today, const DayRange& chosen)
{
    switch (range) {
    case StatisticsRange::Today:
        return {today, today};
    case StatisticsRange::ThisWeek:
        // dayOfWeek runs from 1 (Monday) to 7, so a Wednesday (3) goes back 2 days to Monday.
        return {today.addDays(1 - today.dayOfWeek()), today};
    case StatisticsRange::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case StatisticsRange::Last30Days:
        // -29 gives thirty days, today included.
        return {today.addDays(-29), today};
    case StatisticsRange::Chosen:
        break;
    }
    // A reversed choice is swapped; an invalid day is passed back as chosen.
    if (chosen.from.isValid() && chosen.to.isValid() && chosen.to < chosen.from)
        return {chosen.to, chosen.from};
    return chosen;
}

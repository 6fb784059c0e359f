// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/oledate.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    oledate::LocalDateTime time;
    double ole;
};

// Values as the OLE automation date definition gives them, including the odd negative range
// where the fraction still counts forward.
const Case kCases[] = {
    {{1899, 12, 30, 0, 0, 0, 0}, 0.0},   {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
    {{1899, 12, 29, 6, 0, 0, 0}, -1.25}, {{1900, 1, 1, 12, 0, 0, 0}, 2.5},
    {{1970, 1, 1, 0, 0, 0, 0}, 25569.0}, {{2000, 2, 29, 18, 0, 0, 0}, 36585.75},
    {{2024, 3, 1, 0, 0, 0, 0}, 45352.0}, {{2026, 12, 12, 23, 59, 59, 0}, 46368.0 + 86399.0 / 86400.0},
};

TEST(OleDate, ConvertsBothWays)
{
    for (const Case& c : kCases) {
        EXPECT_DOUBLE_EQ(oledate::fromLocal(c.time), c.ole) << c.ole;
        EXPECT_EQ(oledate::toLocal(c.ole), c.time) << c.ole;
    }
}

TEST(OleDate, MillisecondsRoundTripAndRoundingCarriesIntoTheNextDay)
{
    const oledate::LocalDateTime t{2025, 6, 30, 13, 45, 7, 250};
    EXPECT_EQ(oledate::toLocal(oledate::fromLocal(t)), t);
    EXPECT_EQ(oledate::toLocal(45000.0 - 1e-10), (oledate::LocalDateTime{2023, 3, 15, 0, 0, 0, 0}));
}

}  // namespace

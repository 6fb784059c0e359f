// SPDX-License-Identifier: GPL-3.0-or-later
// Holders of the area within one process behave as separate processes: each has its own lock.
#include "ringshare/sharemapping.h"

#include "testing/testenvironment.h"

#include <gtest/gtest.h>

namespace {

// Two holders in one process share one block: writes at indices 0 and 3275 through first show
// through second, and a write at index 1 through second shows through first.
TEST(ShareMapping, LaterHoldersSeeTheContentsAndTheFirstAfterAllLeftStartsFromZeros)
{
    ShareMapping first, second;
    ASSERT_EQ(first.open(testenv::runDir()), ShareMapping::OpenResult::Opened);
    first.bytes()[0] = 7;
    first.bytes()[3275] = 9;
    ASSERT_EQ(second.open(testenv::runDir()), ShareMapping::OpenResult::Opened);
    EXPECT_EQ(second.bytes()[0], 7);
    EXPECT_EQ(second.bytes()[3275], 9);
    second.bytes()[1] = 5;
    EXPECT_EQ(first.bytes()[1], 5) << "one shared block";

    // Second still holds the area after first closes, so third must find the earlier 7 and not a
    // new block.
    EXPECT_TRUE(first.close());
    ShareMapping third;
    ASSERT_EQ(third.open(testenv::runDir()), ShareMapping::OpenResult::Opened);
    EXPECT_EQ(third.bytes()[0], 7) << "second still holds the area";
    EXPECT_TRUE(second.close());
    EXPECT_TRUE(third.close());

    ShareMapping fresh;
    ASSERT_EQ(fresh.open(testenv::runDir()), ShareMapping::OpenResult::Opened);
    // All holders have closed, so fresh must find every byte up to index 3275, the highest one
    // written above, back at zero.
    for (int i = 0; i < 3276; ++i)
        ASSERT_EQ(fresh.bytes()[i], 0) << i;
}

TEST(ShareMapping, MissingFolderFailsToCreate)
{
    ShareMapping m;
    // The area cannot be created in a folder that does not exist: open reports CreateFailed, the
    // mapping stays closed, and closing it anyway still returns true.
    EXPECT_EQ(m.open(testenv::runDir() + "/missing"), ShareMapping::OpenResult::CreateFailed);
    EXPECT_FALSE(m.isOpen());
    EXPECT_TRUE(m.close());
}

}  // namespace

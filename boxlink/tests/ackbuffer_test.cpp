// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/ackbuffer.h"

#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;

namespace {

// Both records are built from strings of the same lengths, so half the bytes is exactly the second
// record. It stays held after the first arrival and is acknowledged by the next one, even though
// that arrival brings no new bytes. A third empty arrival finds nothing.
TEST(AckBuffer, OneAcknowledgementPerArrivalEvenForTwoRecords)
{
    AckBuffer ack;
    const Bytes two = concat({sdmf("05011234", "111111"), sdmf("05011235", "222222")});
    EXPECT_TRUE(ack.arrive(two));
    EXPECT_EQ(ack.size(), two.size() / 2);
    EXPECT_TRUE(ack.arrive({})); // the second record at the next arrival
    EXPECT_EQ(ack.size(), 0u);
    EXPECT_FALSE(ack.arrive({}));
}

// The 3 noise bytes and the first 10 record bytes are all held, 13 in total. When the rest of the
// record arrives it is acknowledged, and the noise in front goes with it.
TEST(AckBuffer, IncompleteRecordWaitsAndKeepsTheNoiseInFront)
{
    AckBuffer ack;
    const Bytes rec = sdmf("05011234", "88886666");
    const Bytes noise = hex("01 02 03");
    EXPECT_FALSE(ack.arrive(concat({noise, Bytes(rec.begin(), rec.begin() + 10)})));
    EXPECT_EQ(ack.size(), 13u);
    EXPECT_TRUE(ack.arrive(Bytes(rec.begin() + 10, rec.end())));
    EXPECT_EQ(ack.size(), 0u);
}

TEST(AckBuffer, ChecksumDoesNotMatter)
{
    AckBuffer ack;
    Bytes rec = sdmf("05011234", "88886666");
    // Flipping the last byte breaks the record's sum byte.
    rec.back() ^= 0xFF;
    EXPECT_TRUE(ack.arrive(rec));
}

// 300 bytes with no record in them are cut to 240. Another 15 bring the buffer to 255, which still
// fits without a further cut.
TEST(AckBuffer, StaysShort)
{
    AckBuffer ack;
    EXPECT_FALSE(ack.arrive(Bytes(300, 0x11)));
    EXPECT_EQ(ack.size(), 240u);
    EXPECT_FALSE(ack.arrive(Bytes(15, 0x11)));
    EXPECT_EQ(ack.size(), 255u);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/boxreceiver.h"

#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;

namespace {

const Bytes kTwoRecords = concat({sdmf("05011234", "111111"), sdmf("05011235", "222222")});

TEST(BoxReceiver, AcknowledgesOnlyOnTheSerialPathInAcknowledgementMode)
{
    struct Case {
        bool ackMode;
        ReceivePath path;
        bool acknowledged;
    } const cases[] = {
        {false, ReceivePath::Serial, false},
        {true, ReceivePath::Serial, true},
        {true, ReceivePath::Usb, false},
    };
    for (const auto& c : cases) {
        BoxReceiver receiver;
        receiver.setAckMode(c.ackMode);
        // Both records at once; one acknowledgement per arrival, the second at the next.
        const Arrival first = receiver.arrive(kTwoRecords, c.path);
        ASSERT_EQ(first.taken.records.size(), 2u);
        EXPECT_EQ(first.taken.records[0].number, "111111");
        EXPECT_EQ(first.taken.records[1].number, "222222");
        EXPECT_EQ(first.sendAcknowledgement, c.acknowledged);

        const Arrival second = receiver.arrive({}, c.path);
        EXPECT_TRUE(second.taken.records.empty());
        EXPECT_EQ(second.sendAcknowledgement, c.acknowledged);

        EXPECT_FALSE(receiver.arrive({}, c.path).sendAcknowledgement);
    }
}

TEST(BoxReceiver, UploadedBytesAreNotAcknowledgedLater)
{
    BoxReceiver receiver;
    receiver.setAckMode(true);
    receiver.receiveBuffer().append(sdmf("05011234", "111111"));  // as the upload feeds it
    const Arrival next = receiver.arrive(sdmf("05011235", "222222"), ReceivePath::Serial);
    EXPECT_TRUE(next.sendAcknowledgement);  // for the live record only
    ASSERT_EQ(next.taken.records.size(), 2u);
    EXPECT_EQ(next.taken.records[0].number, "111111");
    EXPECT_EQ(receiver.ackBuffer().size(), 0u);
}

TEST(BoxReceiver, EveryPathCutsOnlyAfterTheRecordsAreOut)
{
    // A complete record with so much noise behind it that a cut before extraction would lose it.
    const Bytes rec = sdmf("05011234", "88886666");
    const Bytes chunk = concat({rec, Bytes(260 - rec.size(), 0x11)});
    for (ReceivePath path : {ReceivePath::Serial, ReceivePath::Usb}) {
        BoxReceiver receiver;
        EXPECT_EQ(receiver.arrive(chunk, path).taken.records.size(), 1u);
        EXPECT_LE(receiver.receiveBuffer().size(), 255u);
    }
}

}  // namespace

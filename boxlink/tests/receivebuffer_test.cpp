#include "boxlink/receivebuffer.h"

#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;

namespace {

TEST(ReceiveBuffer, TwoRecordsInOneChunkComeOutOneArrivalAtATime)
{
    ReceiveBuffer buf;
    const Bytes chunk = concat({sdmf("05011234", "111111"), sdmf("05011235", "222222")});

    auto first = buf.takeArrival(chunk, CutOrder::BeforeExtraction);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, "111111");

    auto second = buf.takeArrival({}, CutOrder::BeforeExtraction);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number, "222222");
    EXPECT_EQ(buf.size(), 0u);
}

TEST(ReceiveBuffer, RecordSplitAcrossArrivals)
{
    const Bytes rec = sdmf("05011234", "88886666");
    for (std::size_t cut = 1; cut < rec.size(); ++cut) {
        ReceiveBuffer buf;
        EXPECT_FALSE(buf.takeArrival(ByteView(rec).first(cut), CutOrder::AfterExtraction)) << cut;
        auto got = buf.takeArrival(ByteView(rec).subspan(cut), CutOrder::AfterExtraction);
        ASSERT_TRUE(got) << cut;
        EXPECT_EQ(got->number, "88886666");
        EXPECT_EQ(buf.size(), 0u);
    }
}

TEST(ReceiveBuffer, BytesThatNeverFormARecordStayUntilTheCut)
{
    ReceiveBuffer buf;
    EXPECT_FALSE(buf.takeArrival(Bytes(200, 0x11), CutOrder::BeforeExtraction));
    EXPECT_EQ(buf.size(), 200u);
    buf.takeArrival(Bytes(55, 0x22), CutOrder::BeforeExtraction);
    EXPECT_EQ(buf.size(), 255u); // not beyond 255 yet
    buf.takeArrival(Bytes(1, 0x33), CutOrder::BeforeExtraction);
    ASSERT_EQ(buf.size(), 240u); // the newest 240
    EXPECT_EQ(buf.bytes().front(), 0x11);
    EXPECT_EQ(buf.bytes().back(), 0x33);
    EXPECT_EQ(buf.bytes()[240 - 56], 0x22);
}

TEST(ReceiveBuffer, CutOrderDecidesWhetherAnOldRecordSurvives)
{
    // A complete record at the front with enough noise behind it to push the buffer past 255.
    const Bytes rec = sdmf("05011234", "88886666");
    const Bytes noise(260 - rec.size(), 0x11);

    ReceiveBuffer before;
    EXPECT_FALSE(before.takeArrival(concat({rec, noise}), CutOrder::BeforeExtraction));
    EXPECT_EQ(before.size(), 240u);

    ReceiveBuffer after;
    auto got = after.takeArrival(concat({rec, noise}), CutOrder::AfterExtraction);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->number, "88886666");
    EXPECT_EQ(after.size(), noise.size());
}

TEST(ReceiveBuffer, CutOrderOfEachProgramAndPath)
{
    EXPECT_EQ(cutOrderFor(BoxProgram::Service, ReceivePath::Serial), CutOrder::BeforeExtraction);
    EXPECT_EQ(cutOrderFor(BoxProgram::Service, ReceivePath::Usb), CutOrder::BeforeExtraction);
    EXPECT_EQ(cutOrderFor(BoxProgram::Client, ReceivePath::Serial), CutOrder::AfterExtraction);
    EXPECT_EQ(cutOrderFor(BoxProgram::Client, ReceivePath::Usb), CutOrder::BeforeExtraction);
}

TEST(ReceiveBuffer, UploadCutDropsTheOldest199From256On)
{
    ReceiveBuffer buf;
    buf.append(Bytes(255, 0x11));
    buf.cutForUpload();
    EXPECT_EQ(buf.size(), 255u);

    buf.append(Bytes{0x22});
    buf.cutForUpload();
    EXPECT_EQ(buf.size(), 57u);
    EXPECT_EQ(buf.bytes().back(), 0x22);

    // One large arrival is cut until it is below 256 again.
    buf.clear();
    buf.append(Bytes(1000, 0x33));
    buf.cutForUpload();
    EXPECT_LT(buf.size(), 256u);
    EXPECT_EQ(buf.size(), 1000u - 4 * 199);
}

} // namespace

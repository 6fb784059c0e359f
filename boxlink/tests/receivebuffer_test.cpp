// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/receivebuffer.h"

#include "testbytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace boxlink;
using namespace boxtest;

namespace {

std::string number(int i)
{
    return std::to_string(13900000000LL + i);
}

Bytes call(int i)
{
    return sdmf("05011234", number(i));
}

Bytes calls(int from, int count)
{
    Bytes all;
    for (int i = from; i < from + count; ++i) {
        const Bytes one = call(i);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// A preamble and a header that promise `declared` data bytes, then the line drops out.
Bytes truncatedHeader(int declared)
{
    return concat({Bytes(6, 0x55), Bytes{0x04, static_cast<std::uint8_t>(declared)}, ascii("0501")});
}

// One arrival and the numbers it must deliver at once (a later arrival's delivery is late).
struct Step {
    Bytes bytes;
    std::vector<std::string> expect;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t leftOver = 0;  // bytes still in the buffer at the end
};

std::vector<std::string> numbers(int from, int count)
{
    std::vector<std::string> out;
    for (int i = from; i < from + count; ++i)
        out.push_back(number(i));
    return out;
}

std::vector<Case> receiveCases()
{
    std::vector<Case> cases = {
        {"one record", {{call(1), numbers(1, 1)}}},
        {"three records in one read", {{calls(1, 3), numbers(1, 3)}}},
        // 300 bytes: more than the buffer's 255, and not one of them may be cut away.
        {"twelve records in one read", {{calls(1, 12), numbers(1, 12)}}},
        {"twelve, then twelve more", {{calls(1, 12), numbers(1, 12)}, {calls(13, 12), numbers(13, 12)}}},
        {"garbage between records",
         {{concat(
               {hex("01 02 FF 55 AA 00"), call(1), ascii("garbage"), Bytes(5, 0x55), call(2), hex("13 37")}),
           numbers(1, 2)},
          {concat({hex("55 55 55"), call(3)}), numbers(3, 1)}}},
    };
    for (int declared : {10, 40, 250}) {
        Case c{nullptr, {{truncatedHeader(declared), {}}}};
        for (int i = 1; i <= 5; ++i)
            c.steps.push_back({call(i), numbers(i, 1)});
        cases.push_back(c);
    }
    cases[5].name = "truncated header of length 10, then 5 calls";
    cases[6].name = "truncated header of length 40, then 5 calls";
    cases[7].name = "truncated header of length 250, then 5 calls";
    return cases;
}

TEST(ReceiveBuffer, EveryCallIsTakenOutAtTheArrivalThatCompletesIt)
{
    for (const Case& c : receiveCases()) {
        SCOPED_TRACE(c.name);
        ReceiveBuffer buf;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            std::vector<std::string> got;
            for (const BoxRecord& r : buf.takeArrival(c.steps[i].bytes).records) {
                EXPECT_TRUE(r.checksumOk);
                got.push_back(r.number);
            }
            EXPECT_EQ(got, c.steps[i].expect) << "arrival " << i;
        }
        EXPECT_EQ(buf.size(), c.leftOver);
    }
}

TEST(ReceiveBuffer, ARecordSplitAtEveryByteIsOneCallWhenItsLastPartArrives)
{
    const Bytes two = calls(1, 2);
    const std::size_t first = call(1).size();
    for (std::size_t cut = 1; cut < two.size(); ++cut) {
        SCOPED_TRACE(cut);
        ReceiveBuffer buf;
        const Taken a = buf.takeArrival(ByteView(two).first(cut));
        const Taken b = buf.takeArrival(ByteView(two).subspan(cut));
        // The first record is complete one byte after its checksum (at least 8 bytes from its type).
        EXPECT_EQ(a.records.size(), cut >= first ? 1u : 0u);
        EXPECT_EQ(a.records.size() + b.records.size(), 2u);
        EXPECT_FALSE(b.waiting);
        EXPECT_EQ(a.droppedBytes + b.droppedBytes, 0u);
        EXPECT_EQ(buf.size(), 0u);
    }
}

TEST(ReceiveBuffer, BrokenStartsAreCountedAsDroppedAndGoodRecordsAreNot)
{
    ReceiveBuffer buf;
    const Bytes header = truncatedHeader(40);
    Taken t = buf.takeArrival(header);
    EXPECT_TRUE(t.waiting);
    EXPECT_EQ(t.droppedBytes, 0u);
    t = buf.takeArrival(call(1));
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.droppedBytes, header.size());
    EXPECT_FALSE(t.waiting);
}

TEST(ReceiveBuffer, ABadChecksumCallWithNoWindowInsideIsStillHandedOver)
{
    // Acceptance decides about it (digit-only numbers are calls in ringwatch).
    Bytes damaged = call(1);
    damaged.back() ^= 0x01;
    ReceiveBuffer buf;
    const Taken t = buf.takeArrival(concat({damaged, call(2)}));
    ASSERT_EQ(t.records.size(), 2u);
    EXPECT_FALSE(t.records[0].checksumOk);
    EXPECT_EQ(t.records[0].number, number(1));
    EXPECT_TRUE(t.records[1].checksumOk);
}

TEST(ReceiveBuffer, APausedLineDropsTheIncompleteStartAndFreesABadChecksumCallBehindIt)
{
    Bytes damaged = call(1);
    damaged.back() ^= 0x01;
    ReceiveBuffer buf;
    // A bad checksum does not win over an incomplete start: only the pause frees it.
    EXPECT_TRUE(buf.takeArrival(concat({truncatedHeader(250), damaged})).records.empty());
    const Taken t = buf.extractAll(true);
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].number, number(1));
    EXPECT_EQ(t.droppedBytes, truncatedHeader(250).size());
    EXPECT_FALSE(t.waiting);
    EXPECT_EQ(buf.size(), 0u);

    // A lone incomplete record goes with the pause, and nothing else does.
    buf.takeArrival(concat({ascii("xy"), truncatedHeader(10)}));
    EXPECT_TRUE(buf.extractAll(true).records.empty());
    EXPECT_EQ(buf.size(), 0u);
}

TEST(ReceiveBuffer, BytesThatNeverFormARecordStayUntilTheCut)
{
    ReceiveBuffer buf;
    EXPECT_TRUE(buf.takeArrival(Bytes(200, 0x11)).records.empty());
    EXPECT_EQ(buf.size(), 200u);
    buf.takeArrival(Bytes(55, 0x22));
    EXPECT_EQ(buf.size(), 255u);  // not beyond 255 yet
    buf.takeArrival(Bytes(1, 0x33));
    ASSERT_EQ(buf.size(), 240u);  // the newest 240
    EXPECT_EQ(buf.bytes().front(), 0x11);
    EXPECT_EQ(buf.bytes().back(), 0x33);
    EXPECT_EQ(buf.bytes()[240 - 56], 0x22);
}

TEST(ReceiveBuffer, TheCutComesAfterTheRecordsAreOut)
{
    // A complete record at the front with enough noise behind it to push the buffer past 255.
    const Bytes rec = sdmf("05011234", "88886666");
    const Bytes noise(260 - rec.size(), 0x11);
    ReceiveBuffer buf;
    const Taken t = buf.takeArrival(concat({rec, noise}));
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].number, "88886666");
    EXPECT_EQ(buf.size(), noise.size());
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

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/uploadexchange.h"

#include "fakeboxport.h"
#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;
using namespace std::chrono_literals;

namespace {

// Port arrivals are scheduled on the fake clock, and the exchange reads time through
// clock.source(). The callback records each number together with the poll count at which it was
// handed over.
class UploadExchangeTest : public ::testing::Test {
protected:
    int runUpload()
    {
        return upload.run(buffer, [this](const BoxRecord& r) {
            numbers.push_back(r.number);
            // polls() is read inside the callback, so deliveredAt shows which poll delivered each
            // record.
            deliveredAt.push_back(upload.polls());
        });
    }

    FakeClock clock;
    FakeBoxPort port{clock};
    UploadExchange upload{port, clock.source()};
    ReceiveBuffer buffer;
    std::vector<std::string> numbers;
    std::vector<int> deliveredAt;
};

TEST_F(UploadExchangeTest, RecordsThenTheReply)
{
    // Polls fall every 20 ms, at 20, 40, 60 ms and so on. The arrival at 30 ms is seen by poll 2
    // (40 ms), the one at 70 ms by poll 4 and the reply at 110 ms by poll 6.
    port.arriveAt(30ms, sdmf("05011234", "111111"));
    port.arriveAt(70ms, sdmf("05011301", "222222"));
    port.arriveAt(110ms, reply(hex("00")));

    EXPECT_EQ(runUpload(), 2);
    // Exactly one frame goes out, before any polling. Everything after it is only read.
    ASSERT_EQ(port.written().size(), 1u);
    EXPECT_EQ(toHex(port.written()[0]), "FF 55 AA FF 01 D3 2C");
    EXPECT_EQ(numbers, (std::vector<std::string>{"111111", "222222"}));
    EXPECT_EQ(deliveredAt, (std::vector<int>{2, 4}));
    EXPECT_EQ(upload.polls(), 6);  // ends at the reply
}

TEST_F(UploadExchangeTest, EveryRecordOfAPollIsTakenOutInThatPoll)
{
    // Twelve records (300 bytes) in one poll: more than the upload cut's 256, none of them lost.
    std::vector<std::string> sent;
    Bytes chunk;
    for (int i = 0; i < 12; ++i) {
        sent.push_back(std::to_string(111111 + i));
        const Bytes one = sdmf("05011234", sent.back());
        chunk.insert(chunk.end(), one.begin(), one.end());
    }
    port.arriveAt(10ms, chunk);
    port.arriveAt(100ms, reply(hex("00")));

    EXPECT_EQ(runUpload(), 12);
    EXPECT_EQ(numbers, sent);
    // The chunk lands at 10 ms, before the first poll at 20 ms, so all twelve records come out in
    // poll 1.
    EXPECT_EQ(deliveredAt, std::vector<int>(12, 1));
}

TEST_F(UploadExchangeTest, RecordsInTheReplysChunkAreTakenOutBeforeItEndsTheUpload)
{
    // Before and after the reply: the box may still be sending when its reply arrives.
    port.arriveAt(10ms, concat({sdmf("05011234", "111111"), sdmf("05011235", "222222"), reply(hex("00")),
                                sdmf("05011236", "333333")}));

    EXPECT_EQ(runUpload(), 3);
    EXPECT_EQ(upload.polls(), 1);
    EXPECT_EQ(numbers, (std::vector<std::string>{"111111", "222222", "333333"}));
    // An empty take shows that the record behind the reply was already taken out during that same
    // poll.
    EXPECT_TRUE(buffer.takeArrival({}).records.empty());
}

TEST_F(UploadExchangeTest, RefusedUploadStillHandsOverTheRecords)
{
    port.arriveAt(10ms, sdmf("05011234", "111111"));
    port.arriveAt(50ms, reply(hex("01")));
    EXPECT_EQ(runUpload(), -1);
    EXPECT_EQ(numbers, (std::vector<std::string>{"111111"}));
}

TEST_F(UploadExchangeTest, EmptyReplyIsAFailure)
{
    port.arriveAt(10ms, reply({}));
    port.arriveAt(50ms, hex("00"));  // the empty reply needs one byte more behind it
    EXPECT_EQ(runUpload(), -1);
    // The reply lands in poll 1, and the extra byte at 50 ms lands in the 60 ms poll, which is the
    // third.
    EXPECT_EQ(upload.polls(), 3);
}

TEST_F(UploadExchangeTest, SilentBoxStopsAfter51Polls)
{
    EXPECT_EQ(runUpload(), -1);
    EXPECT_EQ(upload.polls(), 51);
    // The elapsed time equals 51 polls of 20 ms each, so every poll waits its full interval on the
    // fake clock.
    EXPECT_EQ(clock.elapsed(), 51 * 20ms);
}

TEST_F(UploadExchangeTest, KeepsPollingWhileBytesComeThenStopsAtTheFirstQuietPoll)
{
    // These are one hundred arrivals at 10, 30, … 1990 ms, one before each of polls 1 to 100.
    for (int t = 10; t < 2000; t += 20)
        port.arriveAt(std::chrono::milliseconds(t), hex("11"));
    EXPECT_EQ(runUpload(), -1);
    EXPECT_EQ(upload.polls(), 101);  // the poll at 2020 ms brings nothing
}

TEST_F(UploadExchangeTest, EndlessChatterStopsAfter20001Polls)
{
    // The trickle brings bytes at every poll, so only the poll cap ends the run. The upload cut
    // keeps the buffer below 256 bytes.
    port.trickle = hex("11 22");
    EXPECT_EQ(runUpload(), -1);
    EXPECT_EQ(upload.polls(), 20001);
    EXPECT_LT(buffer.size(), 256u);
}

TEST_F(UploadExchangeTest, UploadCutKeepsTheBufferBoundedAndARecordBehindTheNoise)
{
    // The 700 noise bytes exceed the 256-byte cut, yet the record that follows them is still
    // found.
    port.arriveAt(10ms, Bytes(700, 0x11));
    port.arriveAt(30ms, sdmf("05011234", "111111"));
    port.arriveAt(60ms, reply(hex("00")));
    EXPECT_EQ(runUpload(), 1);
    EXPECT_EQ(numbers, (std::vector<std::string>{"111111"}));
    EXPECT_LT(buffer.size(), 256u);
}

TEST_F(UploadExchangeTest, RefusedWriteFailsAtOnce)
{
    port.refuseWrites = true;
    EXPECT_EQ(runUpload(), -1);
    // Zero polls shows that the write comes before any poll and that a refusal ends the run there.
    EXPECT_EQ(upload.polls(), 0);
}

}  // namespace

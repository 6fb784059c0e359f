// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/commandexchange.h"

#include "fakeboxport.h"
#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// The fake clock drives both the port and the exchange, so elapsed time counts only the simulated
// waits.
class CommandExchangeTest : public ::testing::Test {
protected:
    // The box answers every frame with `parts`, each `gap` after the previous one.
    void answerWith(std::vector<Bytes> parts, milliseconds first = 30ms, milliseconds gap = 40ms)
    {
        // Arrivals are scheduled from the time of each write: the first part comes `first` later,
        // and each further part `gap` after the one before. parts is captured by value, so it
        // outlives the call.
        port.onWrite = [this, parts, first, gap](const Bytes&, milliseconds now) {
            milliseconds at = now + first;
            for (const Bytes& p : parts) {
                port.arriveAt(at, p);
                at += gap;
            }
        };
    }

    FakeClock clock;
    FakeBoxPort port{clock};
    CommandExchange exchange{port, clock.source()};
};

// Line check polls every 50 ms here (150 ms over 3 polls). A reply arriving at 120 ms is seen only
// at the poll at 150 ms.
TEST_F(CommandExchangeTest, LineCheckReadsTheLineState)
{
    answerWith({hex("FF 55 AA 00 02 00 00 FE")}, 120ms);
    EXPECT_EQ(exchange.checkLine(), 0);
    ASSERT_EQ(port.written().size(), 1u);
    EXPECT_EQ(toHex(port.written()[0]), "FF 55 AA FF 01 D0 2F");
    // The port woke at 120 ms when the bytes came, but the poll still waited its full interval.
    EXPECT_EQ(exchange.lastOutcome().polls, 3);
    EXPECT_EQ(clock.elapsed(), 150ms);
}

// On a silent port every poll is used up, and elapsed time is polls times the interval: 41 × 50
// ms, 101 × 50 ms, and 21 × 10 ms for the stored count. Only one frame is written, with no retry.
TEST_F(CommandExchangeTest, NoReplyUsesUpTheWholeBudget)
{
    struct Case {
        const char* name;
        std::function<bool(CommandExchange&)> failed;
        int polls;
        milliseconds elapsed;
    } const cases[] = {
        {"line check", [](CommandExchange& e) { return e.checkLine() == -1; }, 41, 2050ms},
        {"dial", [](CommandExchange& e) { return !e.dial("123"); }, 101, 5050ms},
        {"stored count", [](CommandExchange& e) { return e.queryStoredCount() == -1; }, 21, 210ms},
    };
    for (const auto& c : cases) {
        FakeClock clk;
        FakeBoxPort silent(clk);
        CommandExchange ex(silent, clk.source());
        EXPECT_TRUE(c.failed(ex)) << c.name;
        EXPECT_FALSE(ex.lastOutcome().replied) << c.name;
        EXPECT_EQ(ex.lastOutcome().polls, c.polls) << c.name;
        EXPECT_EQ(clk.elapsed(), c.elapsed) << c.name;
        EXPECT_EQ(silent.written().size(), 1u) << c.name;
    }
}

TEST_F(CommandExchangeTest, ReplyCutShortIsUsedOnceTheRestArrives)
{
    // The parts arrive at 30, 230 and 430 ms. The incomplete reply is held until its sum byte (02
    // + 00 + 01 + FD = 0x100) arrives, and the payload 00 01 gives line state 1.
    answerWith({hex("55 FF 55 AA 00 02"), hex("00 01"), hex("FD")}, 30ms, 200ms);
    EXPECT_EQ(exchange.checkLine(), 1);
    EXPECT_EQ(clock.elapsed(), 450ms); // the poll after the last byte at 430 ms
}

TEST_F(CommandExchangeTest, ReplyCutShortForGoodIsNotUsed)
{
    // This reply never completes, so line check runs its full 41 polls and returns -1.
    answerWith({hex("FF 55 AA 00 02 00")});
    EXPECT_EQ(exchange.checkLine(), -1);
    EXPECT_EQ(exchange.lastOutcome().polls, 41);
}

// The first reply marker decides; after a bad sum the exchange waits out its budget.
TEST_F(CommandExchangeTest, BadChecksumReplyIsNotUsedAndOnlyTheFirstReplyCounts)
{
    // The good reply behind the damaged one is not looked at; the exchange runs to its budget.
    answerWith({hex("FF 55 AA 00 02 00 00 00"), hex("FF 55 AA 00 02 00 00 FE")});
    EXPECT_EQ(exchange.checkLine(), -1);
    EXPECT_EQ(exchange.lastOutcome().polls, 41);
    EXPECT_EQ(clock.elapsed(), 2050ms);
}

// A first payload byte of 00 means accepted and anything else refused. Line check needs exactly
// two bytes and returns the second. Dial needs at least one and ignores any extra. Stored count
// takes three bytes and reads the last two high byte first: 01 02 gives 1 × 256 + 2 = 258. Two
// bytes fail.
TEST_F(CommandExchangeTest, ReplyPayloadRules)
{
    struct Case {
        const char* name;
        Bytes payload;
        std::function<int(CommandExchange&)> run;
        int expected;
    } const cases[] = {
        {"line ready", hex("00 00"), [](CommandExchange& e) { return e.checkLine(); }, 0},
        {"line busy", hex("00 03"), [](CommandExchange& e) { return e.checkLine(); }, 3},
        {"line check refused", hex("01 00"), [](CommandExchange& e) { return e.checkLine(); }, -1},
        {"line check too long", hex("00 00 00"), [](CommandExchange& e) { return e.checkLine(); }, -1},
        {"dial accepted", hex("00"), [](CommandExchange& e) { return int(e.dial("123")); }, 1},
        {"dial accepted with more", hex("00 01 02"), [](CommandExchange& e) { return int(e.dial("1")); }, 1},
        {"dial refused", hex("01"), [](CommandExchange& e) { return int(e.dial("123")); }, 0},
        {"dial empty reply", hex(""), [](CommandExchange& e) { return int(e.dial("123")); }, 0},
        {"nothing stored", hex("00 00 00"), [](CommandExchange& e) { return e.queryStoredCount(); }, 0},
        {"stored", hex("00 00 05"), [](CommandExchange& e) { return e.queryStoredCount(); }, 5},
        {"high count byte", hex("00 01 02"), [](CommandExchange& e) { return e.queryStoredCount(); }, 258},
        {"count refused", hex("01 00 05"), [](CommandExchange& e) { return e.queryStoredCount(); }, -1},
        {"count too short", hex("00 05"), [](CommandExchange& e) { return e.queryStoredCount(); }, -1},
    };
    for (const auto& c : cases) {
        FakeClock clk;
        FakeBoxPort box(clk);
        // The reply lands 5 ms after the write, so the first poll already sees it.
        box.onWrite = [&box, &c](const Bytes&, milliseconds now) {
            // One byte behind the reply, which an empty reply needs before it counts as complete.
            box.arriveAt(now + 5ms, concat({reply(c.payload), hex("00")}));
        };
        CommandExchange ex(box, clk.source());
        EXPECT_EQ(c.run(ex), c.expected) << c.name;
        EXPECT_EQ(ex.lastOutcome().polls, 1) << c.name;
    }
}

TEST_F(CommandExchangeTest, DialWritesTheDigits)
{
    // L is 05, the code plus the four digits; withSum appends the byte that makes them sum to
    // zero.
    answerWith({reply(hex("00"))});
    EXPECT_TRUE(exchange.dial("0571"));
    ASSERT_EQ(port.written().size(), 1u);
    EXPECT_EQ(toHex(port.written()[0]),
              toHex(concat({hex("FF 55 AA FF"), withSum(concat({hex("05 D1"), ascii("0571")}))})));
}

// A frame that cannot be built is never written, and the clock never moves because no poll runs.
TEST_F(CommandExchangeTest, DialThatCannotBeFramedWritesNothing)
{
    EXPECT_FALSE(exchange.dial(""));
    EXPECT_FALSE(exchange.dial(std::string(255, '5')));
    EXPECT_TRUE(port.written().empty());
    EXPECT_EQ(clock.elapsed(), 0ms);
}

// A refused write ends the exchange with no polls and no time spent.
TEST_F(CommandExchangeTest, RefusedWriteEndsAtOnce)
{
    port.refuseWrites = true;
    EXPECT_EQ(exchange.checkLine(), -1);
    EXPECT_FALSE(exchange.lastOutcome().written);
    EXPECT_EQ(exchange.lastOutcome().polls, 0);
    EXPECT_EQ(clock.elapsed(), 0ms);
}

} // namespace

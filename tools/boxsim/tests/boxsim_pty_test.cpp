// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the box simulator through its pseudo-terminal with the suite's own protocol code.
#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/callacceptance.h"
#include "boxlink/protocol/commandexchange.h"
#include "boxlink/protocol/receivebuffer.h"
#include "boxlink/protocol/uploadexchange.h"

#include "fdboxport.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <optional>

using namespace boxlink;
using namespace boxtest;
using namespace std::chrono_literals;

namespace {

// The same spaced upper-case hex the simulator writes in its log, so expected bytes read alike in
// both.
std::string hexOf(ByteView bytes)
{
    std::string out;
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

// Formats like the simulator's clockDate, so a record dated by its clock can be compared.
std::string localDate(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m%d%H%M", &tm);
    return buf;
}

class BoxSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts its own simulator process with its own pseudo-terminal, then opens its
        // device.
        ASSERT_TRUE(sim.start(BOXSIM_PATH));
        // rfind at position 0 tests that the path begins with /dev/pts/.
        ASSERT_EQ(sim.devicePath().rfind("/dev/pts/", 0), 0u) << sim.devicePath();
        ASSERT_TRUE(port.open(sim.devicePath()));
    }

    // Reads from the line until a record comes out of the receive buffer, or the deadline.
    std::optional<BoxRecord> nextRecord(std::chrono::milliseconds deadline = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            // One arrival can yield several records; the extras wait in pending for the next call.
            for (BoxRecord& got : buffer.takeArrival(port.readSome(100ms)).records)
                pending.push_back(std::move(got));
            if (!pending.empty()) {
                BoxRecord first = std::move(pending.front());
                pending.pop_front();
                return first;
            }
        }
        return std::nullopt;
    }

    SimProcess sim;
    FdBoxPort port;
    ReceiveBuffer buffer;
    std::deque<BoxRecord> pending;
};

TEST_F(BoxSimTest, AnswersALineCheckByteForByte)
{
    ASSERT_TRUE(port.write(commandFrame(BoxCommand::LineCheck)));
    Bytes got;
    // The reply may come in several reads; eight bytes are the marker, the length, two payload
    // bytes and the checksum.
    while (got.size() < 8) {
        const Bytes more = port.readSome(5s);
        ASSERT_FALSE(more.empty()) << "only " << hexOf(got);
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(hexOf(got), "FF 55 AA 00 02 00 00 FE");  // 0x00 and 0xFF pass the line unchanged
    EXPECT_TRUE(sim.waitForErrLine("rx D0")) << sim.errLines;
}

TEST_F(BoxSimTest, CommandExchangesAgainstTheSimulator)
{
    CommandExchange exchange(port);
    EXPECT_EQ(exchange.checkLine(), 0);
    EXPECT_EQ(sim.command("line 1"), "ok");
    EXPECT_EQ(exchange.checkLine(), 1);

    EXPECT_TRUE(exchange.dial("123"));
    EXPECT_TRUE(sim.waitForErrLine("rx D1 123")) << sim.errLines;
    EXPECT_EQ(sim.command("refuse on"), "ok");
    // After "refuse on" the box replies 01 and dial reports failure, yet the frame is still
    // logged.
    EXPECT_FALSE(exchange.dial("0571"));
    EXPECT_TRUE(sim.waitForErrLine("rx D1 0571")) << sim.errLines;

    EXPECT_EQ(sim.command("silent on"), "ok");
    // A silent box sends no reply, which the exchange reports as -1; the D2 log line shows the
    // frame still arrived.
    EXPECT_EQ(exchange.queryStoredCount(), -1);
    EXPECT_TRUE(sim.waitForErrLine("rx D2")) << sim.errLines;
}

TEST_F(BoxSimTest, CallRecordsReachTheExtractor)
{
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(sim.command("call 12345"), "ok");
    auto rec = nextRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->messageType, 0x04);
    EXPECT_EQ(rec->number, "12345");
    EXPECT_TRUE(rec->checksumOk);
    // The record carries the simulator's clock time; checking against the minute before and the
    // minute after covers a minute that turns over in between.
    EXPECT_TRUE(rec->dateText == localDate(before) || rec->dateText == localDate(std::time(nullptr)))
        << rec->dateText;
    EXPECT_EQ(acceptRecord(*rec), Acceptance::Call);

    // Each command must decode to exactly these fields; the badsum cases differ from their clean
    // counterparts only in the last flag, and "split 5" must still come out as one whole record.
    struct Case {
        const char* command;
        BoxRecord expected;
    } const cases[] = {
        {"call 88886666 05011234", {0x04, "05011234", "88886666", false, true}},
        {"mcall 88886666 05011234", {0x80, "05011234", "88886666", false, true}},
        {"mcall 88886666 05011234 ZHANG SAN", {0x80, "05011234", "88886666", false, true, "ZHANG SAN"}},
        {"badsum call 88886666 05011234", {0x04, "05011234", "88886666", false, false}},
        {"badsum mcall 110 12312359", {0x80, "12312359", "110", false, false}},
        {"split 5 call 110 05011234", {0x04, "05011234", "110", false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim.command(c.command), "ok") << c.command;
        auto got = nextRecord();
        ASSERT_TRUE(got) << c.command;
        EXPECT_EQ(*got, c.expected) << c.command;
    }

    // dtmf always takes the clock's date, so only its length is checked.
    EXPECT_EQ(sim.command("dtmf 1234"), "ok");
    auto digits = nextRecord();
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->number, "1234");
    EXPECT_TRUE(digits->isDtmf);
    EXPECT_TRUE(digits->checksumOk);
    EXPECT_EQ(digits->dateText.size(), 8u);
}

TEST_F(BoxSimTest, SplitRecordArrivesInTwoPieces)
{
    // post does not wait for the answer: the simulator prints ok only after both pieces are
    // written, so the answer is read last.
    sim.post("split 7 call 88886666 05011234");
    const Bytes first = port.readSome(5s);
    // The pause between the pieces makes the first read return just the first seven bytes, which
    // alone give no record.
    EXPECT_EQ(first.size(), 7u);
    EXPECT_TRUE(buffer.takeArrival(first).records.empty());
    auto rec = nextRecord();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->number, "88886666");
    EXPECT_EQ(sim.answer(), "ok");
}

TEST_F(BoxSimTest, StoredCallsAreCountedAndUploaded)
{
    CommandExchange exchange(port);
    // A fresh simulator stores nothing.
    EXPECT_EQ(exchange.queryStoredCount(), 0);
    EXPECT_EQ(sim.command("store 111111 05011200"), "ok");
    EXPECT_EQ(sim.command("store 222222 05011201"), "ok");
    EXPECT_EQ(exchange.queryStoredCount(), 2);

    UploadExchange upload(port);
    std::vector<BoxRecord> records;
    // The upload reports the two records it received, in the order they were stored.
    EXPECT_EQ(upload.run(buffer, [&](const BoxRecord& r) { records.push_back(r); }), 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (BoxRecord{0x04, "05011200", "111111", false, true}));
    EXPECT_EQ(records[1], (BoxRecord{0x04, "05011201", "222222", false, true}));
    EXPECT_TRUE(sim.waitForErrLine("rx D3")) << sim.errLines;

    // The upload cleared the simulator's stored list.
    EXPECT_EQ(exchange.queryStoredCount(), 0);
}

TEST_F(BoxSimTest, AcknowledgementIsLoggedAndNotAnswered)
{
    ASSERT_TRUE(port.write(commandFrame(BoxCommand::Acknowledge)));
    EXPECT_TRUE(sim.waitForErrLine("rx E2")) << sim.errLines;
    // Nothing read within 100 ms is taken as no reply; the log line above shows the frame was
    // handled first.
    EXPECT_TRUE(port.readSome(100ms).empty());
}

TEST_F(BoxSimTest, DamagedCommandIsLoggedAndNotAnswered)
{
    // Length 01 covers the code alone; 01 + D0 + 00 sums to D1, not zero, so the checksum is
    // wrong.
    ASSERT_TRUE(port.write(Bytes{0xFF, 0x55, 0xAA, 0xFF, 0x01, 0xD0, 0x00}));
    EXPECT_TRUE(sim.waitForErrLine("rx bad FF 55 AA FF 01 D0 00")) << sim.errLines;
    EXPECT_TRUE(port.readSome(100ms).empty());
}

TEST_F(BoxSimTest, VersionTextAndRawBytes)
{
    EXPECT_EQ(sim.command("version V2.10 box"), "ok");
    Bytes got;
    // The text ends with the carriage return the simulator adds, so reading stops there.
    while (got.empty() || got.back() != '\r') {
        const Bytes more = port.readSome(5s);
        ASSERT_FALSE(more.empty());
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(std::string(got.begin(), got.end()), "V2.10 box\r");

    // Lower-case hex digits are accepted and come back as exactly these four bytes.
    EXPECT_EQ(sim.command("raw 00 ff 55 0d"), "ok");
    EXPECT_EQ(hexOf(port.readSome(5s)), "00 FF 55 0D");
}

TEST_F(BoxSimTest, UnknownCommandsAreRefused)
{
    EXPECT_EQ(sim.command("ring"), "error: unknown command: ring");
    // line needs a number; badsum turns line into a record kind, which is refused; a single hex
    // digit is an odd count.
    EXPECT_NE(sim.command("line x").rfind("error:", 0), std::string::npos);
    EXPECT_NE(sim.command("badsum line 1").rfind("error:", 0), std::string::npos);
    EXPECT_NE(sim.command("raw F").rfind("error:", 0), std::string::npos);
    // After refused commands the simulator still carries out the next one.
    EXPECT_EQ(sim.command("call 1"), "ok");
}

TEST_F(BoxSimTest, WhatCannotBeFramedIsRefusedAndNothingIsSent)
{
    const std::string longNumber(248, '1');  // with the 8 date digits one byte too many for L
    // Each raw case holds a character that is not a hex digit; the others exceed 255 bytes: 248 +
    // 8 = 256 of call data, a 256-byte name, or 2 + 8 + 2 + 250 = 262 bytes of mcall or dtmf data.
    const std::string cases[] = {
        "raw -1",
        "raw +f",
        "raw 0x",
        "call " + longNumber + " 05011234",
        "mcall 123 05011234 " + std::string(256, 'N'),
        "mcall " + std::string(250, '2') + " 05011234",
        "dtmf " + std::string(250, '3'),
        "store " + longNumber,
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line.substr(0, 40));
        EXPECT_EQ(sim.command(line).rfind("error:", 0), 0u);
    }
    // None of the refused commands put a byte on the line.
    EXPECT_TRUE(port.readSome(100ms).empty());

    // The longest that fits still goes out whole: 8 preamble bytes, type, L = 255, data, checksum.
    EXPECT_EQ(sim.command("call " + std::string(247, '1') + " 05011234"), "ok");
    Bytes got;
    // 247 digits plus the 8 of the date are exactly 255, which makes 266 bytes in all.
    while (got.size() < 266) {
        const Bytes more = port.readSome(5s);
        ASSERT_FALSE(more.empty()) << "only " << got.size() << " bytes";
        got.insert(got.end(), more.begin(), more.end());
    }
    ASSERT_EQ(got.size(), 266u);
    // Byte 9 is the length, after the eight preamble bytes and the type; from the type on, the
    // bytes must sum to zero.
    EXPECT_EQ(got[9], 0xFF);
    EXPECT_TRUE(sumsToZero(ByteView(got).subspan(8)));
}

TEST_F(BoxSimTest, QuitAndEndOfInputEndTheSimulator)
{
    // quit gets its ok, then the process exits with code 0.
    EXPECT_EQ(sim.command("quit"), "ok");
    EXPECT_EQ(sim.waitForExit(), 0);

    SimProcess second;
    ASSERT_TRUE(second.start(BOXSIM_PATH));
    // Without --stay, the end of standard input alone ends the simulator, also with code 0.
    second.closeInput();
    EXPECT_EQ(second.waitForExit(), 0);
}

}  // namespace

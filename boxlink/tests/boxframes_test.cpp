// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol's worked examples, byte for byte, in both directions.
#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/recordextractor.h"

#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using boxtest::hex;
using boxtest::toHex;

namespace {

// The expected text is spaced upper-case hex, as toHex writes it; name labels a failing case.
struct FrameCase {
    const char* name;
    Bytes frame;
    const char* expected;
};

// A command frame is the marker FF 55 AA FF, a length L counting the code and its data, then the
// code and data, then a sum byte. The bytes from L onward add to zero modulo 256. For line check,
// 01 + D0 + 2F = 0x100. For dial 123, L is 04 (the code plus three digits), and 04 + D1 + 31 + 32
// + 33 + 95 = 0x200.
TEST(BoxFrames, CommandFramesMatchTheWorkedExamples)
{
    const FrameCase cases[] = {
        {"line check", commandFrame(BoxCommand::LineCheck), "FF 55 AA FF 01 D0 2F"},
        {"dial 123", *dialFrame("123"), "FF 55 AA FF 04 D1 31 32 33 95"},
        {"stored count", commandFrame(BoxCommand::StoredCount), "FF 55 AA FF 01 D2 2D"},
        {"upload", commandFrame(BoxCommand::Upload), "FF 55 AA FF 01 D3 2C"},
        {"acknowledge", commandFrame(BoxCommand::Acknowledge), "FF 55 AA FF 01 E2 1D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toHex(c.frame), c.expected) << c.name;
}

// L is a single byte, so 254 digits is the most a dial can carry: 1 + 254 = 255 = 0xFF. An empty
// number, or 255 digits, gives no frame.
TEST(BoxFrames, DialFrameRefusesWhatCannotBeFramed)
{
    EXPECT_FALSE(dialFrame(""));
    EXPECT_FALSE(dialFrame(std::string(255, '1')));

    const auto longest = dialFrame(std::string(254, '9'));
    ASSERT_TRUE(longest);
    // The frame is four marker bytes, L, the code and 254 digits (255 bytes), and the sum byte.
    EXPECT_EQ(longest->size(), 4u + 1 + 255 + 1);
    EXPECT_EQ((*longest)[4], 0xFF); // L counts the code and all 254 digits
    EXPECT_TRUE(sumsToZero(ByteView(*longest).subspan(4)));
}

struct ReplyCase {
    const char* name;
    const char* bytes;
    ReplySearch::Status status;
    const char* payload;
};

// A reply marker ends in 00 where a command marker ends in FF. The sum rule is the same: for line
// ready, 02 + 00 + 00 + FE = 0x100. Only the first reply marker found is judged, and bytes after a
// complete reply are left alone.
TEST(BoxFrames, ReplySearch)
{
    using S = ReplySearch::Status;
    const ReplyCase cases[] = {
        {"line ready", "FF 55 AA 00 02 00 00 FE", S::Complete, "00 00"},
        {"no stored records", "FF 55 AA 00 03 00 00 00 FD", S::Complete, "00 00 00"},
        {"noise in front", "55 55 01 FF 55 AA 00 02 00 00 FE", S::Complete, "00 00"},
        {"bytes behind are ignored", "FF 55 AA 00 02 00 00 FE 12 34", S::Complete, "00 00"},
        {"nothing", "55 55 55 FF 55 AA", S::NotFound, ""},
        {"command marker is not a reply", "FF 55 AA FF 01 D0 2F", S::NotFound, ""},
        {"cut short", "FF 55 AA 00 02 00 00", S::Incomplete, ""},
        {"only the marker", "FF 55 AA 00", S::Incomplete, ""},
        {"bad checksum", "FF 55 AA 00 02 00 00 FF", S::BadChecksum, ""},
        // The first marker decides; a good reply behind a bad one is not looked at.
        {"good behind bad", "FF 55 AA 00 02 00 00 FF FF 55 AA 00 02 00 00 FE", S::BadChecksum, ""},
        // An empty payload still needs three bytes behind the marker.
        {"empty payload waits one more byte", "FF 55 AA 00 00 00", S::Incomplete, ""},
        {"empty payload", "FF 55 AA 00 00 00 77", S::Complete, ""},
    };
    for (const auto& c : cases) {
        const ReplySearch r = findReply(hex(c.bytes));
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(toHex(r.payload), c.payload) << c.name;
    }
}

// Each record opens with six 55 bytes, then a type byte, a length and a sum byte. Single-data (04)
// carries the date text and the number one after the other. Multiple-data (80) tags each part, 01
// for the date and 02 for the number, each with its own length 08. Both decode to the same fields.
// consumed covering the whole input shows the sum byte is read as part of the record.
TEST(BoxFrames, RecordsMatchTheWorkedExamples)
{
    struct RecordCase {
        const char* name;
        const char* bytes;
        std::uint8_t type;
    } const cases[] = {
        {"single-data", "55 55 55 55 55 55 04 10 30 35 30 31 31 32 33 34 38 38 38 38 36 36 36 36 A4", 0x04},
        {"multiple-data",
         "55 55 55 55 55 55 80 14 01 08 30 35 30 31 31 32 33 34 02 08 38 38 38 38 36 36 36 36 11", 0x80},
    };
    for (const auto& c : cases) {
        const Bytes bytes = hex(c.bytes);
        const Extraction e = extractRecord(bytes);
        ASSERT_TRUE(e.found()) << c.name;
        EXPECT_EQ(e.consumed, bytes.size()) << c.name;
        EXPECT_EQ(e.record, (BoxRecord{c.type, "05011234", "88886666", false, true})) << c.name;
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/recordextractor.h"

#include "testbytes.h"

#include <gtest/gtest.h>

using namespace boxlink;
using namespace boxtest;
using Status = Extraction::Status;

namespace {

TEST(RecordExtractor, LongRunOfPreambleFindsTheRecordOnce)
{
    // The long run holds many overlapping six-byte windows, yet one record is reported and every
    // byte is consumed. The window at 34 covers bytes 34 to 39, which puts the type byte at 40.
    const Bytes bytes = sdmf("05011234", "88886666", 40);
    const Extraction e = extractRecord(bytes);
    ASSERT_TRUE(e.found());
    EXPECT_EQ(e.recordStart, 34u);  // the window that ends at the message type byte
    EXPECT_EQ(e.consumed, bytes.size());
    EXPECT_EQ(e.record.number, "88886666");
    EXPECT_TRUE(e.record.checksumOk);
}

TEST(RecordExtractor, LastPreambleByteNeedsOnlyTheBitsOf55)
{
    for (int b = 0; b < 256; ++b) {
        Bytes bytes = sdmf("05011234", "123456");
        bytes[5] = static_cast<std::uint8_t>(b);
        // Only the bits of 0x55 are tested here. For example, 0x57 & 0x55 = 0x55 is accepted,
        // while 0x54 & 0x55 = 0x54 is refused.
        const bool accepted = (b & 0x55) == 0x55;
        EXPECT_EQ(extractRecord(bytes).found(), accepted) << "last preamble byte " << b;
    }
}

TEST(RecordExtractor, EarlierPreambleBytesMustBe55)
{
    for (std::size_t pos = 0; pos < 5; ++pos) {
        // 0xFF and 0x57 pass the mask test of the last byte. Their refusal here shows that the
        // first five bytes must equal 0x55 exactly. In these cases nothing is consumed, so the
        // caller's buffer stays whole.
        for (std::uint8_t b : {0xFF, 0x57, 0x54, 0x00}) {
            Bytes bytes = sdmf("05011234", "123456");
            bytes[pos] = b;
            const Extraction e = extractRecord(bytes);
            EXPECT_EQ(e.status, Status::NoSync) << "byte " << int(b) << " at " << pos;
            EXPECT_EQ(e.consumed, 0u);
        }
    }
}

TEST(RecordExtractor, OnlyTheTwoMessageTypesStartARecord)
{
    Bytes bytes = sdmf("05011234", "123456");
    // Index 6 is the type slot right after the default six-byte preamble. 0x05 is neither of the
    // types the other tests build records with (0x04 and 0x80).
    bytes[6] = 0x05;
    EXPECT_EQ(extractRecord(bytes).status, Status::NoSync);
}

TEST(RecordExtractor, NoiseInFrontIsConsumedEvenWhileTheRecordIsIncomplete)
{
    const Bytes whole = sdmf("05011234", "88886666");
    // Layout: five noise bytes, then the record's six 0x55 bytes at 5 to 10, then its type at 11,
    // cut off after 12 record bytes.
    Bytes bytes = concat({hex("01 02 03 FF 55"), Bytes(whole.begin(), whole.begin() + 12)});
    const Extraction e = extractRecord(bytes);
    EXPECT_EQ(e.status, Status::Incomplete);
    // The lone 0x55 at index 4 starts a window 4 to 9 that is followed by 0x55, not a type byte,
    // so the first true window starts at 5. The five noise bytes are consumed even though the
    // record is still Incomplete.
    EXPECT_EQ(e.recordStart, 5u);
    EXPECT_EQ(e.consumed, 5u);
}

TEST(RecordExtractor, RecordWithLengthThreeWaitsForTwoMoreBytes)
{
    // The extractor waits for two bytes past the checksum before reporting Found. With zero or one
    // trailing byte it still answers Incomplete, and the trailing bytes are never counted in
    // consumed.
    const Bytes rec = record(0x04, ascii("123"));  // 6 bytes from the type through the checksum
    EXPECT_EQ(extractRecord(rec).status, Status::Incomplete);
    EXPECT_EQ(extractRecord(concat({rec, hex("AA")})).status, Status::Incomplete);

    const Extraction e = extractRecord(concat({rec, hex("AA BB")}));
    ASSERT_TRUE(e.found());
    EXPECT_EQ(e.consumed, rec.size());  // the two bytes behind stay
    EXPECT_EQ(e.record.dateText, "123");
    // Three characters are shorter than the eight of a date, so all of them go to dateText and the
    // number stays empty.
    EXPECT_EQ(e.record.number, "");
    EXPECT_TRUE(e.record.checksumOk);
}

TEST(RecordExtractor, ABrokenRecordStartGivesWayToTheRecordsBehindIt)
{
    const Bytes good = sdmf("05011234", "88886666");
    Bytes bad = good;
    bad.back() ^= 0x01;
    // A start whose length byte promises more than ever comes.
    const Bytes cut = concat({Bytes(6, 0x55), hex("04 28"), ascii("0501")});
    // 0x0A asks for ten bytes, so the four ASCII bytes plus the six 0x55 bytes of the record
    // behind fill it. That record's type byte is then read as the checksum, and a whole window
    // lies inside this body.
    const Bytes shortCut =
        concat({Bytes(6, 0x55), hex("04 0A"), ascii("0501")});  // completed by what follows
    struct Case {
        const char* name;
        Bytes bytes;
        bool paused;
        Status status;
        std::size_t consumed;
    } const cases[] = {
        {"incomplete, a good record behind it", concat({cut, good}), false, Status::Dropped, cut.size()},
        {"incomplete, a bad-checksum record behind it", concat({cut, bad}), false, Status::Incomplete, 0},
        {"incomplete, paused", concat({cut, bad}), true, Status::Dropped, cut.size()},
        {"incomplete alone, paused", cut, true, Status::Dropped, cut.size()},
        {"complete with a bad checksum and a window inside", concat({shortCut, good}), false, Status::Dropped,
         shortCut.size()},
        {"complete with a bad checksum, no window inside", concat({bad, good}), false, Status::Found,
         bad.size()},
        {"complete and good, paused", good, true, Status::Found, good.size()},
    };
    // An unfinished start is dropped only when a good-checksum record follows or the line is
    // paused; a bad-checksum record behind it leaves it waiting. A finished start with a bad
    // checksum is dropped only when a window lies inside it, otherwise it is found. Each case
    // begins with a window at 0.
    for (const Case& c : cases) {
        const Extraction e = extractRecord(c.bytes, c.paused);
        EXPECT_EQ(e.status, c.status) << c.name;
        EXPECT_EQ(e.consumed, c.consumed) << c.name;
        EXPECT_EQ(e.recordStart, 0u) << c.name;
    }
}

TEST(RecordExtractor, BadChecksumIsReportedNotRefused)
{
    Bytes bytes = sdmf("05011234", "88886666");
    bytes.back() ^= 0x01;
    const Extraction e = extractRecord(bytes);
    ASSERT_TRUE(e.found());
    EXPECT_EQ(e.consumed, bytes.size());
    EXPECT_FALSE(e.record.checksumOk);
    EXPECT_EQ(e.record.number, "88886666");
}

TEST(RecordExtractor, FieldsOfRecords)
{
    // The expected BoxRecord is written in the order type, date text, number, keyed-digits mark,
    // checksum result, name; cases that leave out the name expect it empty.
    struct Case {
        const char* name;
        Bytes bytes;
        BoxRecord expected;
    } const cases[] = {
        {"single-data without number", sdmf("05011234", ""), {0x04, "05011234", "", false, true}},
        {"single-data shorter than a date", sdmf("0501", ""), {0x04, "0501", "", false, true}},
        {"number and digits: the number wins",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 03 04 35 36 37 38 02 03 31 31 30")),
         {0x80, "05011234", "110", false, true}},
        {"digits only are marked as DTMF",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 03 04 31 32 33 23")),
         {0x80, "05011234", "123#", true, true}},
        {"name parameter",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 02 04 35 35 35 35 07 04 41 42 43 44")),
         {0x80, "05011234", "5555", false, true, "ABCD"}},
        // A name is found by walking the parameters: a 7 inside the number is no name.
        {"seven inside a value is no name",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 02 03 07 02 41 07 02 E5 BC")),
         {0x80, "05011234", "\x07\x02\x41", false, true, "\xE5\xBC"}},
        {"no date parameter", record(0x80, hex("02 04 35 35 35 35")), {0x80, "", "5555", false, true}},
        {"neither number nor digits",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 07 01 41")),
         {0x80, "05011234", "", false, true, "A"}},
        {"value past the end is cut",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 02 09 35 35")),
         {0x80, "05011234", "55", false, true}},
        {"type byte at the very end",
         record(0x80, hex("01 08 30 35 30 31 31 32 33 34 02")),
         {0x80, "05011234", "", false, true}},
        // The parameters are found by searching the bytes, not by walking the list: here the
        // length byte of the message (2) is taken for a number parameter.
        {"length byte read as a parameter", record(0x80, hex("07 31")), {0x80, "", "1", false, true}},
    };
    for (const auto& c : cases) {
        // The three zero bytes supply the trailing bytes the extractor waits for (see the
        // length-three test), so every case can end as Found.
        const Extraction e = extractRecord(concat({c.bytes, hex("00 00 00")}));
        ASSERT_TRUE(e.found()) << c.name;
        EXPECT_EQ(e.record, c.expected) << c.name;
    }
}

TEST(RecordExtractor, TooFewBytesForAWindow)
{
    // Six 0x55 bytes form a window with no type byte behind it, which is still NoSync.
    EXPECT_EQ(extractRecord(hex("55 55 55 55 55 55")).status, Status::NoSync);
    EXPECT_EQ(extractRecord(Bytes{}).status, Status::NoSync);
}

}  // namespace

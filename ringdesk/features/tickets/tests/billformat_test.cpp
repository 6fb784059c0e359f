// SPDX-License-Identifier: GPL-3.0-or-later
// Byte streams of the printer types: markers, Kanji mode, HZK16 glyphs, font bands, padding.
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/fontbitimage.h"
#include "ringdesk/features/tickets/hzkbitimage.h"
#include "testing/testenvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaced expectations below
// parse as plain bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The literal is split because a hex escape takes every hex digit that follows it: "\x31C" would
// become one escape instead of ESC 1 followed by "C".
const QByteArray kMarked = QByteArray("A\x1b\x30"
                                      "B\x1b\x31"
                                      "C");
const QByteArray kHan = QByteArray("\xb0\xa1");  // 啊

// Expected bytes for one printer type, all written as spaced hex.
struct TypeCase {
    int type;
    const char* reset;
    const char* markedNormal;    // "A" ESC0 "B" ESC1 "C", not enlarged
    const char* markedEnlarged;  // the same, enlarged
};

class BillTypeTable : public ::testing::TestWithParam<TypeCase> {};

// ESC 0 in the text becomes the type's start-of-enlarged code and ESC 1 its end code. When
// enlarged is true, the whole line is also wrapped in those codes. Types 5 and 10 pass the markers
// through unchanged, even when enlarged.
TEST_P(BillTypeTable, ResetAndEnlargeMarkers)
{
    const TypeCase& c = GetParam();
    EXPECT_EQ(billTypeCodes(c.type).reset.toHex(' ').toStdString(), hex(c.reset).toHex(' ').toStdString());
    EXPECT_EQ(BillFormatText(c.type, kMarked, false, {}).toHex(' ').toStdString(),
              hex(c.markedNormal).toHex(' ').toStdString());
    EXPECT_EQ(BillFormatText(c.type, kMarked, true, {}).toHex(' ').toStdString(),
              hex(c.markedEnlarged).toHex(' ').toStdString());
}

// Only types 0, 8 and 9 have a reset. Types 3 and 7 pair FS W with ESC !, and types 8 and 9 use
// ESC-prefixed codes. The name generator gives test names such as "Type8".
INSTANTIATE_TEST_SUITE_P(
    Types, BillTypeTable,
    ::testing::Values(TypeCase{0, "1b401c261b78001b55001c7801", "41 1c0e 42 1c7801 43",
                               "1c0e 41 1c0e 42 1c7801 43 1c7801"},
                      TypeCase{1, "", "41 1c0e 42 1c7801 43", "1c0e 41 1c0e 42 1c7801 43 1c7801"},
                      TypeCase{2, "", "41 1c0e 42 1c14 43", "1c0e 41 1c0e 42 1c14 43 1c14"},
                      TypeCase{3, "", "41 1c57011b2131 42 1c57001b2101 43",
                               "1c57011b2131 41 1c57011b2131 42 1c57001b2101 43 1c57001b2101"},
                      TypeCase{5, "", "41 1b30 42 1b31 43", "41 1b30 42 1b31 43"},
                      TypeCase{7, "", "41 1c57011b2131 42 1c57001b2101 43",
                               "1c57011b2131 41 1c57011b2131 42 1c57001b2101 43 1c57001b2101"},
                      TypeCase{8, "1d5332", "41 1b0e 42 1b14 43", "1b0e 41 1b0e 42 1b14 43 1b14"},
                      TypeCase{9, "1b40", "41 1b0e 42 1b14 43", "1b0e 41 1b0e 42 1b14 43 1b14"},
                      TypeCase{10, "", "41 1b30 42 1b31 43", "41 1b30 42 1b31 43"}),  // types 4 and 6: below
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// ESC M is the last byte of the reset and has no parameter byte after it.
TEST(BillFormat, Type6ResetIsSevenBytesWithoutParameterForEscM)
{
    EXPECT_EQ(billTypeCodes(6).reset, hex("1b401b78001b4d"));
}

TEST(BillFormat, KanjiModeSwitchesAtEveryChangeOfWidth)
{
    // Each input is paired with the expected output in hex. FS & opens a run of bytes of 0x80 and
    // above, and FS . closes it.
    struct {
        QByteArray in;
        const char* out;
    } cases[] = {
        {QByteArray("A") + kHan, "41 1c26 b0a1 1c2e"},
        {kHan + "A" + kHan, "1c26 b0a1 1c2e 41 1c26 b0a1 1c2e"},
        {kHan + "\n", "1c26 b0a1 0a 1c2e"},  // control bytes do not switch
        {QByteArray("AB"), "41 42"},
        {QByteArray(), ""},
    };
    // The input is streamed in hex, so a failure shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(KanjiModeWrap(c.in).toHex(' ').toStdString(), hex(c.out).toHex(' ').toStdString())
            << c.in.toHex().constData();
}

// A plain line of type 3 gets the Kanji-mode wrapping. An enlarged ASCII line gets only the FS W
// and ESC ! codes.
TEST(BillFormat, Type3WrapsOneLineAsThePrinterExpects)
{
    EXPECT_EQ(BillFormatText(3, QByteArray("A") + kHan, false, {}), hex("41 1c26 b0a1 1c2e"));
    EXPECT_EQ(BillFormatText(3, "AB", true, {}), hex("1c57011b2131 4142 1c57001b2101"));
}

// Width 32 with 4 bytes on the left and 3 on the right gives 32 - 4 - 3 = 25 spaces. At width 7 no
// spaces fit, and at width 6 the parts are joined with nothing cut.
TEST(BillFormat, PadJoinFillsToTheWidthOrJoinsUncut)
{
    const QByteArray left = kHan + kHan;  // two Chinese characters, four bytes
    EXPECT_EQ(PadJoin(left, "abc", 32), left + QByteArray(25, ' ') + "abc");
    EXPECT_EQ(PadJoin(left, "abc", 6), left + "abc");
    EXPECT_EQ(PadJoin(left, "abc", 7), left + "abc");
    EXPECT_EQ(PadJoin("", "", 3), "   ");
}

// In GB18030, 啊 is B0 A1 and ASCII is unchanged, so the encoding works in both directions.
TEST(BillFormat, TicketTextGoesOutInGb18030)
{
    EXPECT_EQ(ticketBytes(QStringLiteral("啊A")), kHan + "A");
    EXPECT_EQ(ticketText(kHan), QStringLiteral("啊"));
}

// A glyph file with one glyph, for 啊 (B0 A1): column 0 has dots in rows 6, 8 and 12 (the column
// byte 0x1A), column 1 is black all down, column 15 has its top dot.
class HzkGlyphs : public ::testing::Test {
protected:
    // The file is written to the program folder under the HZK16 name.
    void SetUp() override
    {
        m_path = QString::fromStdString(testenv::appDir()) + QStringLiteral("/HZK16");
        // B0 A1 is glyph index (0xb0 - 0xa1) * 94 + 0 = 1410, so the file is 32 * 1410 + 32 =
        // 45152 bytes, and the glyph fills the last 32.
        QByteArray file(32 * ((0xb0 - 0xa1) * 94 + 0) + 32, '\0');
        char* glyph = file.data() + file.size() - 32;
        for (int r = 0; r < 16; ++r) {
            // In the first byte of each row, 0x40 is column 1 and 0x80 is column 0. In the second
            // byte, 0x01 is column 15.
            glyph[2 * r] = char(0x40 | ((r == 6 || r == 8 || r == 12) ? 0x80 : 0));
            glyph[2 * r + 1] = char(r == 0 ? 0x01 : 0);
        }
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    void TearDown() override { QFile::remove(m_path); }

    QString m_path;
    // Column 0 has rows 6, 8 and 12, which fall into pairs 3, 4 and 6, giving bits 0x10 | 0x08 |
    // 0x02 = 0x1A; that byte is sent as 0x18. Column 1 is black in all rows, giving 0xff. Column
    // 15 has row 0 only, giving 0x80.
    const QByteArray m_columns = hex("18 ff 00 00 00 00 00 00 00 00 00 00 00 00 00 80");
};

// ESC * 1 with width 0x12 = 18 columns: 16 glyph columns plus 2 blank ones. The ASCII bytes around
// the glyph pass through unchanged.
TEST_F(HzkGlyphs, NormalGlyphIs18ColumnsWith1AChangedTo18)
{
    EXPECT_EQ(HzkBitImage("x" + kHan + "y", false, m_path).toHex(' ').toStdString(),
              (hex("78 1b2a011200") + m_columns + hex("0000 79")).toHex(' ').toStdString());
}

// ESC * 0 with width 0x14 = 20 columns: 16 glyph columns plus 4 blank ones, all between ESC ! 0x21
// and ESC ! 0x01.
TEST_F(HzkGlyphs, EnlargedGlyphIs20ColumnsInsideDoubleSize)
{
    EXPECT_EQ(HzkBitImage(kHan, true, m_path).toHex(' ').toStdString(),
              (hex("1b2121 1b2a001400") + m_columns + hex("00000000 1b2101")).toHex(' ').toStdString());
}

// Each case still emits the header and 18 zero bytes, so the line keeps its width.
TEST_F(HzkGlyphs, CodesWithoutGlyphPrintBlankOfTheSameWidth)
{
    const QByteArray blank = QByteArray(18, '\0');
    // Outside the table (a GBK code), past the end of this small file, a lead byte at the end.
    EXPECT_EQ(HzkBitImage("\x81\x40", false, m_path), hex("1b2a011200") + blank);
    // F7 FE lies inside the 94 x 94 table, but its offset is far past the 45152-byte file.
    EXPECT_EQ(HzkBitImage("\xf7\xfe", false, m_path), hex("1b2a011200") + blank);
    // The lead byte B0 is last, so its trail byte is taken as 0, which is out of range.
    EXPECT_EQ(HzkBitImage("a\xb0", false, m_path), hex("61 1b2a011200") + blank);
}

// The glyph before ESC 0 is drawn normal and the glyph between ESC 0 and ESC 1 is drawn enlarged.
// The "z" after ESC 1 passes through as a plain byte.
TEST_F(HzkGlyphs, Type4RendersEachRunInItsState)
{
    const QByteArray line = kHan + "\x1b\x30" + kHan + "\x1b\x31" + "z";
    const QByteArray normal = hex("1b2a011200") + m_columns + hex("0000");
    const QByteArray big = hex("1b2121 1b2a001400") + m_columns + hex("00000000 1b2101");
    EXPECT_EQ(BillFormatText(4, line, false, m_path).toHex(' ').toStdString(),
              (normal + big + "z").toHex(' ').toStdString());
}

// Without the glyph file, even a line of plain ASCII gives nothing.
TEST(BillFormat, Type4WithoutGlyphFileGivesNothing)
{
    EXPECT_EQ(BillFormatText(4, "abc", false, QStringLiteral("/nonexistent/HZK16")), QByteArray());
}

// Forty rows make a band of rows 0-23 and a band of rows 24-39, the second padded with white. Each
// column has three bytes, with the top row of the band in the high bit.
TEST(FontBands, FortyRowsGiveTwoBandsOf24Dots)
{
    QImage image(3, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    // Row 23 is the last dot of the first band, so it is the low bit of the third byte: 00 00 01.
    image.setPixel(1, 23, qRgb(0, 0, 0));
    image.setPixel(2, 24, qRgb(0, 0, 0));
    // Row 39 is row 15 of the second band, so it is the low bit of the middle byte: 00 01 00.
    image.setPixel(0, 39, qRgb(0, 0, 0));
    // Only pure black sets a dot, so this pixel leaves column 1 of the second band empty.
    image.setPixel(1, 30, qRgb(1, 1, 1));  // not pure black
    EXPECT_EQ(imageBands(image).toHex(' ').toStdString(), hex("1b2a270300 800000 000001 000000"
                                                              "1b300a0d"
                                                              "1b2a270300 000100 000000 800000"
                                                              "1b32")
                                                              .toHex(' ')
                                                              .toStdString());
}

// The width 300 is 0x012c, sent low byte first as 2c 01.
TEST(FontBands, WidthGoesIntoTwoHeaderBytes)
{
    QImage image(300, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(imageBands(image).left(5), hex("1b2a27 2c01"));
}

TEST(FontBands, ChineseTextInTheBigFontIsDrawnInTwoBands)
{
    const QByteArray out =
        FontBitImage(ticketBytes(QStringLiteral("来电")), kBigFontSize, QString::fromUtf8(kTicketFontName));
    ASSERT_TRUE(out.startsWith(hex("1b2a27")));
    ASSERT_TRUE(out.endsWith(hex("1b32")));
    // The width is read from the two header bytes after ESC * 39, low byte first.
    const int width = quint8(out[3]) + 256 * quint8(out[4]);
    EXPECT_GT(width, 30);
    // 30 points at 96 dpi are 40 rows and more: two bands at least, each of the full width.
    const qsizetype bands = out.count(hex("1b300a0d")) + 1;
    EXPECT_GE(bands, 2);
    // Each band has a 5-byte header plus 3 bytes per column, bands are separated by the 4-byte ESC
    // 0, LF, CR, and ESC 2 adds 2 bytes at the end.
    EXPECT_EQ(out.size(), bands * (5 + 3 * width) + (bands - 1) * 4 + 2);
    // Both glyphs left dots on the paper.
    EXPECT_GT(out.count('\0'), 0);
    // Some bytes must be zero (white) and more than 20 must be non-zero, so both characters
    // produced dots.
    EXPECT_LT(out.count('\0'), out.size() - 20);
}

// In type 6, ESC 0 and ESC 1 switch between renders in the normal and the big font. An enlarged
// line starts in the big font.
TEST(FontBands, Type6DrawsEnlargedRunsInTheBigFont)
{
    const QByteArray normal = FontBitImage("ab", kNormalFontSize, QString::fromUtf8(kTicketFontName));
    const QByteArray big = FontBitImage("cd", kBigFontSize, QString::fromUtf8(kTicketFontName));
    EXPECT_EQ(BillFormatText(6,
                             "ab\x1b\x30"
                             "cd",
                             false, {}),
              normal + big);
    EXPECT_EQ(BillFormatText(6,
                             "cd\x1b\x31"
                             "ab",
                             true, {}),
              big + normal);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The DTMF code: encoding and its reversal, on the same day and on another.
#include "ringdesk/core/encodestr.h"
#include "ringdesk/core/keyboardsending.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks that a digit string encoded on a day decodes back on that day, reads wrong on other days,
// and that invalid input is refused. The last test drives KeyboardSending, which types either the
// plain digits or their code, framed by a prefix and a suffix. kDay is one fixed day number shared
// by the deterministic tests, so their results never depend on the clock. Only NowDecodesToday
// reads the real time.
const std::int64_t kDay = encodestr::dayNumber(2026, 12, 13);

TEST(EncodeDtmf, DecodesToTheDigitsWithoutLeadingZerosOnTheSameDay)
{
    struct Case {
        const char* digits;
        const char* decoded;
    };
    const Case cases[] = {
        {"0", "0"},
        {"7", "7"},
        {"1234", "1234"},
        {"000123", "123"},
        {"8888", "8888"},
        {"9999999", "9999999"},
        {"100000000000000", "100000000000000"},
        {"999999999999999", "999999999999999"},
        {"0000", "0"},
    };
    // Many moments of the day, so that every clock digit, both check lengths and the escape occur.
    std::mt19937 random(17);
    // A day has 24 × 3600 × 100 = 8,640,000 hundredths of a second, so 0 to 8,639,999 covers every
    // instant of one day.
    std::uniform_int_distribution<std::int64_t> hundredths(0, 8'639'999);
    bool escaped = false;
    for (const Case& c : cases) {
        for (int i = 0; i < 300; ++i) {
            // The first three rounds use times 0, 1 and 2, so the start of the day is always
            // covered. The rest are random but repeatable, because the generator has a fixed seed.
            const std::int64_t t = i < 3 ? std::int64_t(i) : hundredths(random);
            const auto code = EncodeDtmfAt(c.digits, kDay, t);
            ASSERT_TRUE(code.has_value()) << c.digits;
            for (const char ch : *code)
                ASSERT_TRUE(ch >= '!' && ch <= '~') << "not printable in " << *code;
            // Records whether any code held '~'. The final check requires at least one such code
            // across all cases and times.
            escaped = escaped || code->find('~') != std::string::npos;
            const auto back = DecodeDtmf(*code, kDay);
            ASSERT_TRUE(back.has_value()) << *code;
            EXPECT_EQ(*back, c.decoded) << c.digits << " at " << t << " as " << *code;
        }
    }
    EXPECT_TRUE(escaped);
}

TEST(EncodeDtmf, AnotherDayGivesAWrongNumberAndCodesDiffer)
{
    const auto a = EncodeDtmfAt("4711", kDay, 1'234'567);
    const auto b = EncodeDtmfAt("4711", kDay, 1'234'589);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(DecodeDtmf(*a, kDay), "4711");
    // One day late, 4711 reads as 4710: the decode succeeds but gives a wrong number instead of
    // failing.
    EXPECT_EQ(DecodeDtmf(*a, kDay + 1), "4710");
    EXPECT_NE(DecodeDtmf(*a, kDay - 3), "4711");
    // A whole day-modulus later the same code reads right again.
    EXPECT_EQ(DecodeDtmf(*a, kDay + encodestr::kDayModulus), "4711");
}

TEST(EncodeDtmf, RefusesWhatIsNotADigitString)
{
    // The empty string, '*', '#', a leading space and sixteen digits are all refused. The cases
    // above show that fifteen digits are accepted.
    for (const char* bad : {"", "12*3", "#", " 12", "1234567890123456"})
        EXPECT_FALSE(EncodeDtmfAt(bad, kDay, 0).has_value()) << bad;
    for (const char* bad : {"", "!!", "~", "abc\x01"})
        EXPECT_FALSE(DecodeDtmf(bad, kDay).has_value()) << bad;
}

TEST(EncodeDtmf, NowDecodesToday)
{
    const auto code = EncodeDtmf("2468");
    ASSERT_TRUE(code.has_value());
    // The test may straddle midnight: either day's reading is then the digits.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::int64_t today = encodestr::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_TRUE(DecodeDtmf(*code, today) == "2468" || DecodeDtmf(*code, today - 1) == "2468");
}

TEST(KeyboardSending, FramesDigitsOrTheirCode)
{
    QStringList typed;
    KeyboardSending plain({false, QString(), QString()}, [&](const QString& t) { typed << t; });
    plain.sendDigits("0123");
    KeyboardSending framed({false, "\r", "#\r"}, [&](const QString& t) { typed << t; });
    framed.sendDigits("99");
    KeyboardSending coded({true, "pw:", "\r"}, [&](const QString& t) { typed << t; });
    coded.encode = [](std::string_view digits) { return EncodeDtmfAt(digits, kDay, 4242); };
    coded.sendDigits("5678");
    coded.sendDigits("12*3");  // the encoder has nothing for it: nothing is typed, not the bare digits
    // Three texts are expected: the plain digits, the framed digits and one coded message. The
    // refused 12*3 added nothing.
    ASSERT_EQ(typed.size(), 3);
    EXPECT_EQ(typed[0], "0123");
    EXPECT_EQ(typed[1], "\r99#\r");
    ASSERT_TRUE(typed[2].startsWith("pw:") && typed[2].endsWith("\r"));
    // mid(3) drops the three-character prefix pw: and chopped(1) drops the trailing carriage
    // return, leaving only the code to decode.
    const QString code = typed[2].mid(3).chopped(1);
    EXPECT_EQ(DecodeDtmf(code.toStdString(), kDay), "5678");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/numberreader.h"

#include <gtest/gtest.h>

using numbers::CanonicalNumber;
using numbers::NumberReader;
using numbers::NumberRules;

namespace {

// Rules for a desk whose home area is 021 and whose exchange takes "9" for an outside line. The
// table relies on both: "66668888" only becomes +862166668888 through the area code, and
// "902166668888" only loses its 9 because of the prefix.
NumberRules shanghaiDesk()
{
    NumberRules r;
    r.areaCode = QStringLiteral("021");
    r.outsideLinePrefixes = {QStringLiteral("9")};
    return r;
}

// One row of the table: the raw text, then the number, extension and readable flag that reading it
// must give. Unreadable rows still keep their digits in number; only text without digits, such as
// "abc" or "", gives an empty number.
struct Spelling {
    const char* text;
    const char* number;
    const char* extension;
    bool readable;
};

class NumberReaderSpelling : public ::testing::TestWithParam<Spelling> {};

TEST_P(NumberReaderSpelling, ReadsToOneCanonicalForm)
{
    const Spelling& s = GetParam();
    // Each row builds its own reader, so no row's result depends on another.
    const CanonicalNumber n = NumberReader(shanghaiDesk()).read(QString::fromUtf8(s.text));
    EXPECT_EQ(n.number, QString::fromUtf8(s.number)) << s.text;
    EXPECT_EQ(n.extension, QString::fromUtf8(s.extension)) << s.text;
    EXPECT_EQ(n.readable, s.readable) << s.text;
}

// The table covers trunk, international and carrier prefixes, and full-width characters read as
// plain digits. It also covers extensions after "-", "转" or "ext.". "+999 …" loses its "+" and
// stays unreadable because no country has that code.
INSTANTIATE_TEST_SUITE_P(
    RealWorld, NumberReaderSpelling,
    ::testing::Values(
        Spelling{"021-66668888", "+862166668888", "", true},
        Spelling{"02166668888", "+862166668888", "", true},
        Spelling{"66668888", "+862166668888", "", true},  // local number of the home area
        Spelling{"+86 21 6666 8888", "+862166668888", "", true},
        Spelling{"+86-21-66668888", "+862166668888", "", true},
        Spelling{"008602166668888", "+862166668888", "", true},
        Spelling{"0086 21 66668888", "+862166668888", "", true},
        Spelling{"(021)66668888", "+862166668888", "", true},
        Spelling{"（０２１）６６６６８８８８", "+862166668888", "", true},  // full-width
        Spelling{"862166668888", "+862166668888", "", true},              // "+" dropped by the PBX
        Spelling{"902166668888", "+862166668888", "", true},              // outside line "9"
        Spelling{"1795102166668888", "+862166668888", "", true},          // IP long distance
        Spelling{"91795113800138000", "+8613800138000", "", true},
        Spelling{"021-66668888-205", "+862166668888", "205", true},
        Spelling{"021-66668888转205", "+862166668888", "205", true},
        Spelling{"66668888 ext. 17", "+862166668888", "17", true},
        Spelling{"13800138000", "+8613800138000", "", true},
        Spelling{"138 0013 8000", "+8613800138000", "", true},
        Spelling{"013800138000", "+8613800138000", "", true},  // trunk 0 before a mobile
        Spelling{"010-12345678", "+861012345678", "", true},   // another city stays itself
        Spelling{"+1 650 253 0000", "+16502530000", "", true},
        Spelling{"110", "110", "", false},  // short numbers keep their digits
        Spelling{"95588", "95588", "", false},
        Spelling{"+999 1234 5678", "99912345678", "", false},  // no such country code
        Spelling{"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567890", "",
                 false},
        Spelling{"abc", "", "", false},
        Spelling{"", "", "", false}));

// The shortcuts must answer exactly as the full reading, which parses every spelling: the spellings
// above, the shapes a contact book holds, and a sweep over every three-digit beginning (and every
// four-digit one where the parser rewrites beginnings) with and without a trunk 0, at the lengths
// numbers come in, valid or not.
TEST(NumberReader, ShortcutsAnswerAsTheFullReading)
{
    // Fixed spellings first. These include a contact field with two numbers, carrier codes, a bare
    // country code and texts made only of punctuation.
    QStringList texts;
    for (const char* t : {"021-66668888", "02166668888", "66668888", "13800138000", "138 0013 8000", "013800138000",
                          "010-12345678", "(0755) 8888 1234", "075588881234", "0755 8888 1234 5", "4001234567",
                          "400-123-4567", "40012345678", "95588", "110", "12593", "1795102166668888",
                          "11912345678", "12512345678", "17912345678", "8613800138000", "086 21 6666 8888",
                          "0086 21 66668888", "902166668888", "913800138000", "0755-8888-1234-205",
                          "110578962702326", "121912791556822", "1791013800138000", "8604829209100", "862195859",
                          "0", "00", "-", "()"})
        texts << QString::fromUtf8(t);
    // For each length, starts from head zero-padded to width and fills with digits from (head*7 +
    // i*3 + length) % 10, so each head and length always give the same text. Example: head 21,
    // width 3, length 5 gives "021", then 2 ((147+0+5)%10) and 5 ((147+3+5)%10), so "02125". The
    // text is also added a second time as "0" plus its first length-1 digits, which keeps the same
    // length with a leading trunk 0.
    auto sweep = [&](int head, int width, const QList<int>& lengths) {
        for (const int length : lengths) {
            QString digits = QStringLiteral("%1").arg(head, width, 10, QChar(u'0'));
            for (int i = 0; digits.size() < length; ++i)
                digits += QChar(u'0' + char16_t((head * 7 + i * 3 + length) % 10));
            texts << digits.left(length) << QStringLiteral("0") + digits.left(length - 1);
        }
    };
    // Every three-digit beginning, from short numbers up to lengths past a full national number.
    for (int head = 0; head < 1000; ++head)
        sweep(head, 3, {3, 5, 7, 8, 9, 10, 11, 12, 13, 14});
    // A carrier code (5 digits) before a national number, or the country code without its "+".
    for (int head = 1000; head < 2000; ++head)
        sweep(head, 4, {7, 8, 11, 12, 15, 16});
    // Heads 8600 to 8699 are "86" followed by any two digits, that is the country code with its
    // "+" dropped.
    for (int head = 8600; head < 8700; ++head)
        sweep(head, 4, {7, 8, 9, 11, 12, 13});
    // A second desk with home area 010 and no outside-line prefix. The same texts are read where
    // 66668888 belongs to Beijing and a leading 9 is an ordinary digit.
    const NumberRules beijing = [] {
        NumberRules r;
        r.areaCode = QStringLiteral("010");
        return r;
    }();
    int readable = 0;
    for (const NumberRules& rules : {shanghaiDesk(), beijing}) {
        const NumberReader reader(rules);
        for (const QString& text : texts) {
            const CanonicalNumber quick = reader.read(text);
            const CanonicalNumber full = reader.readFully(text);
            // ASSERT stops at the first mismatch so one broken shortcut doesn't flood the output.
            // Converting to std::string makes the failure print the texts.
            ASSERT_EQ(quick.number.toStdString(), full.number.toStdString()) << text.toStdString();
            ASSERT_EQ(quick.extension.toStdString(), full.extension.toStdString()) << text.toStdString();
            ASSERT_EQ(quick.readable, full.readable) << text.toStdString();
            readable += full.readable ? 1 : 0;
        }
    }
    // readable counts over both rule sets, so this asks that more than an eighth of all the
    // readings succeed.
    EXPECT_GT(readable, texts.size() / 4);  // the sweep holds many valid numbers, not only misses
}

// A partial text as typed and the start of the canonical number it must give.
struct Prefix {
    const char* text;
    const char* canonical;
};

class NumberReaderPrefix : public ::testing::TestWithParam<Prefix> {};

TEST_P(NumberReaderPrefix, StartsAsCanonicalNumbersDo)
{
    const Prefix& p = GetParam();
    EXPECT_EQ(NumberReader(shanghaiDesk()).canonicalPrefix(QString::fromUtf8(p.text)), QString::fromUtf8(p.canonical))
        << p.text;
}

// The trunk 0 gives way to +86 and "00" to "+". "00" or "+" with nothing after them gives an empty
// prefix, as does text without digits.
INSTANTIATE_TEST_SUITE_P(Spellings, NumberReaderPrefix,
                         ::testing::Values(Prefix{"0755", "+86755"}, Prefix{"400", "+86400"},
                                           Prefix{"138", "+86138"}, Prefix{"+8621", "+8621"},
                                           Prefix{"+86-21", "+8621"}, Prefix{"0086 21", "+8621"},
                                           Prefix{"001650", "+1650"}, Prefix{"（０２１）", "+8621"},
                                           Prefix{"00", ""}, Prefix{"+", ""}, Prefix{"", ""}, Prefix{"ab", ""}));

// A default reader has no home area, so an eight-digit local number can't be placed and keeps its
// digits unreadable.
TEST(NumberReader, LocalNumberWithoutHomeAreaKeepsItsDigits)
{
    const CanonicalNumber n = NumberReader().read(QStringLiteral("66668888"));
    EXPECT_FALSE(n.readable);
    EXPECT_EQ(n.number, QStringLiteral("66668888"));
}

TEST(NumberReader, OutsideLinePrefixIsOnlyStrippedWhenConfigured)
{
    // Only inequality is checked: without the configured "9", the text must not come out as the
    // Shanghai number, whatever else it reads as.
    EXPECT_NE(NumberReader().read(QStringLiteral("902166668888")).number.toStdString(), "+862166668888");
}

}  // namespace

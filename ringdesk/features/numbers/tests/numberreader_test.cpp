#include "ringdesk/features/numbers/numberreader.h"

#include <gtest/gtest.h>

using numbers::CanonicalNumber;
using numbers::NumberReader;
using numbers::NumberRules;

namespace {

NumberRules shanghaiDesk()
{
    NumberRules r;
    r.areaCode = QStringLiteral("021");
    r.outsideLinePrefixes = {QStringLiteral("9")};
    return r;
}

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
    const CanonicalNumber n = NumberReader(shanghaiDesk()).read(QString::fromUtf8(s.text));
    EXPECT_EQ(n.number, QString::fromUtf8(s.number)) << s.text;
    EXPECT_EQ(n.extension, QString::fromUtf8(s.extension)) << s.text;
    EXPECT_EQ(n.readable, s.readable) << s.text;
}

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

TEST(NumberReader, LocalNumberWithoutHomeAreaKeepsItsDigits)
{
    const CanonicalNumber n = NumberReader().read(QStringLiteral("66668888"));
    EXPECT_FALSE(n.readable);
    EXPECT_EQ(n.number, QStringLiteral("66668888"));
}

TEST(NumberReader, OutsideLinePrefixIsOnlyStrippedWhenConfigured)
{
    EXPECT_NE(NumberReader().read(QStringLiteral("902166668888")).number.toStdString(), "+862166668888");
}

}  // namespace

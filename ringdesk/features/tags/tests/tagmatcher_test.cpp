// SPDX-License-Identifier: GPL-3.0-or-later
// The tag of a number: exact numbers, '*' prefixes, the longest prefix, and the forms numbers come in.
#include "ringdesk/features/tags/tagmatcher.h"

#include <gtest/gtest.h>

namespace {

using tags::NumberTag;
using tags::TagMatcher;

const QList<NumberTag> kTags{
    {"400*", "400 热线", "courier"},
    {"4008*", "推销", "blocked"},
    {"4008123456", "顺丰", "courier"},
    {"+8621*", "上海", "area"},
    {"13800138000", "王总", "vip"},
    {" 010-8888 6666 ", "前台", "office"},
    {"*", "everyone", "blocked"},  // no digits: never a tag
    {"4008*", "second 4008*", "vip"},  // the first of a pattern counts
    {"+86 21 6666 8888", "名片", "vip"},
    {"02155556666", "前台二", "office"},
    {"0755*", "深圳", "area"},
    {"+1 650*", "美国", "area"},
};

struct Case {
    const char* number;
    const char* label;  // nullptr: no tag
};

class TagMatcherTable : public ::testing::TestWithParam<Case> {};

TEST_P(TagMatcherTable, FindsTheTagOfTheNumber)
{
    const TagMatcher matcher(kTags);
    const Case c = GetParam();
    const std::optional<NumberTag> tag = matcher.match(QString::fromUtf8(c.number));
    if (!c.label) {
        EXPECT_FALSE(tag) << c.number << " -> " << tag->label.toStdString();
        return;
    }
    ASSERT_TRUE(tag) << c.number;
    EXPECT_EQ(tag->label, QString::fromUtf8(c.label)) << c.number;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagMatcherTable,
    ::testing::Values(Case{"4001234567", "400 热线"},   // prefix
                      Case{"4008999999", "推销"},       // the longer prefix wins
                      Case{"4008123456", "顺丰"},       // exact beats any prefix
                      Case{"400-812-3456", "顺丰"},     // separators are not part of the number
                      Case{"40081234567", "推销"},      // longer than the exact number: only the prefix
                      Case{"400", "400 热线"},          // the prefix itself
                      Case{"40", nullptr},              // shorter than every prefix
                      Case{"+86 21 5555 1234", "上海"}, // a '+' pattern and a spaced number
                      Case{"8621 55551234", "上海"},
                      Case{"13800138000", "王总"},
                      Case{"1380013800", nullptr},      // an exact number is not a prefix
                      Case{"01088886666", "前台"},      // a pattern typed with spaces and dashes
                      Case{"", nullptr},
                      Case{"unknown", nullptr},
                      Case{"5551234", nullptr},
                      // One number in any spelling: the canonical form decides.
                      Case{"02166668888", "名片"},
                      Case{"862166668888", "名片"},        // a "+" dropped by the exchange
                      Case{"0086 21 66668888", "名片"},
                      Case{"+86-21-5555 6666", "前台二"},
                      Case{"（０２１）５５５５６６６６", "前台二"},  // full-width
                      Case{"+86 755 8888 1234", "深圳"},   // a trunk-0 prefix covers the "+86" spelling
                      Case{"075588881234", "深圳"},
                      Case{"07558888123456789", "深圳"},    // unreadable: its digits start the same
                      Case{"0016502530000", "美国"}));

TEST(TagMatcher, TheDesksRulesReadDeliveredNumbers)
{
    numbers::NumberRules shanghai;
    shanghai.areaCode = QStringLiteral("021");
    shanghai.outsideLinePrefixes = {QStringLiteral("9")};
    const TagMatcher matcher({{"021-6666 8888", "老客户", "vip"}, {"400*", "热线", "courier"}},
                             numbers::NumberReader(shanghai));
    for (const char* number : {"66668888", "902166668888", "1795102166668888", "+86 21 6666 8888"}) {
        const std::optional<NumberTag> tag = matcher.match(QString::fromUtf8(number));
        ASSERT_TRUE(tag) << number;
        EXPECT_EQ(tag->label, QStringLiteral("老客户")) << number;
    }
    const std::optional<NumberTag> hotline = matcher.match(QStringLiteral("94001234567"));
    ASSERT_TRUE(hotline);
    EXPECT_EQ(hotline->label, QStringLiteral("热线"));
}

TEST(TagMatcher, AnEmptyListTagsNothing)
{
    EXPECT_TRUE(TagMatcher(QList<NumberTag>{}).isEmpty());
    EXPECT_FALSE(TagMatcher(QList<NumberTag>{}).match("4001234567"));
    EXPECT_TRUE(TagMatcher({{"*", "all", "blocked"}}).isEmpty());
}

}  // namespace

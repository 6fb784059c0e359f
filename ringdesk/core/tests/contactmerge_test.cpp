// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks' edits of one contact: when the second to save is asked, and what a merge keeps.
#include "ringdesk/core/contactmerge.h"

#include <gtest/gtest.h>

namespace {

// Builds a contact with only the three fields the cases compare; every other field is absent.
ContactFields fields(const char* user, const char* addr, const char* rema)
{
    return ContactFields{{"User", QString::fromUtf8(user)},
                         {"Addr", QString::fromUtf8(addr)},
                         {"Rema", QString::fromUtf8(rema)}};
}

TEST(ContactConflict, AsksOnlyWhenTheStoredRowMovesAwayFromBothTheReadAndMine)
{
    // read is what this desk loaded; mine is what it wants to save, with only Addr changed.
    const ContactFields read = fields("张三", "北京", "老客户");
    const ContactFields mine = fields("张三", "上海", "老客户");
    const struct {
        const char* what;
        ContactFields stored;
        bool asks;
    } cases[] = {
        {"nobody else wrote", read, false},
        {"the other desk stored the same as mine", mine, false},
        {"another field changed", fields("张三丰", "北京", "老客户"), true},
        {"the same field, another value", fields("张三", "广州", "老客户"), true},
    };
    // The question comes only when the stored row differs from both read and mine. An untouched
    // row, or one already equal to mine, needs no question.
    for (const auto& c : cases)
        EXPECT_EQ(contactChangedElsewhere(read, mine, c.stored), c.asks) << c.what;
    // An empty field read back as null by one engine and as "" by another is no change.
    ContactFields nullMail = read;
    nullMail.insert(QStringLiteral("Mail"), QVariant());
    ContactFields emptyMail = read;
    emptyMail.insert(QStringLiteral("Mail"), QString());
    // Mail is absent from mine, so only the null-versus-empty difference between read and stored
    // is under test here.
    EXPECT_FALSE(contactChangedElsewhere(nullMail, mine, emptyMail));
}

TEST(ContactMerge, EachSidesOwnChangeSurvivesAndBothRemarksAreKept)
{
    // A field changed by one side keeps that change, and a field both changed keeps mine. Two
    // differing remarks are joined with theirs first, then a newline, then mine. When one remark
    // already contains the other, only the longer one is kept.
    const ContactFields read = fields("张三", "北京", "老客户");
    const struct {
        const char* what;
        ContactFields mine, theirs, merged;
    } cases[] = {
        {"different fields", fields("张三", "上海", "老客户"), fields("张三丰", "北京", "老客户"),
         fields("张三丰", "上海", "老客户")},
        {"same field: mine", fields("张三", "上海", "老客户"), fields("张三", "广州", "老客户"),
         fields("张三", "上海", "老客户")},
        {"both remarks", fields("张三", "北京", "老客户 要发票"), fields("张三", "北京", "改期"),
         fields("张三", "北京", "改期\n老客户 要发票")},
        {"a remark that holds the other", fields("张三", "北京", "老客户"),
         fields("张三", "北京", "老客户，欠款"), fields("张三", "北京", "老客户，欠款")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ContactFields merged = mergeContact(read, c.mine, c.theirs);
        // Only User, Addr and Rema are compared, each as text.
        for (const QString f : {"User", "Addr", "Rema"})
            EXPECT_EQ(merged.value(f).toString(), c.merged.value(f).toString()) << f.toStdString();
    }
}

}  // namespace

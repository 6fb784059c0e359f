// SPDX-License-Identifier: GPL-3.0-or-later
// The tag table and the call classification on the engine this program was built for.
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/tags/callclassifier.h"
#include "ringdesk/features/tags/tagstore.h"

#include <gtest/gtest.h>

namespace {

using tags::NumberTag;

class TagStoreTest : public DeskDataTest {
protected:
    // Each call makes a fresh store on the fixture's connection. No table is created here, so each
    // test calls ensureTable() itself.
    tags::TagStore store() { return tags::TagStore(m_dm->connectionName(), m_dm->dialect()); }
};

TEST_F(TagStoreTest, TheTableIsCreatedOnceAndKeepsWhatIsPut)
{
    tags::TagStore s = store();
    ASSERT_TRUE(s.ensureTable()) << s.lastError().toStdString();
    // The second call finds the table and still succeeds.
    ASSERT_TRUE(s.ensureTable()) << s.lastError().toStdString();
    ASSERT_TRUE(s.put({"400*", "热线", "courier"})) << s.lastError().toStdString();
    // A label full of quotes is stored unchanged, because values go in as bound parameters.
    ASSERT_TRUE(s.put({"13800138000", "王总's 'VIP'", "vip"})) << s.lastError().toStdString();
    // The same pattern again replaces its label and kind, in place of a second row.
    ASSERT_TRUE(s.put({" 400* ", "骚扰", "blocked"})) << s.lastError().toStdString();

    const QList<NumberTag> rows = s.load();
    ASSERT_EQ(rows.size(), 2);
    // The replaced "400*" row was deleted and re-inserted, so it now sorts after the VIP row.
    EXPECT_EQ(rows[0].pattern, "13800138000");
    EXPECT_EQ(rows[0].label, "王总's 'VIP'");
    EXPECT_EQ(rows[1].pattern, "400*");
    EXPECT_EQ(rows[1].kind, "blocked");

    ASSERT_TRUE(s.remove("13800138000"));
    EXPECT_EQ(s.load().size(), 1);
}

// A row appended and posted through the record set from openForEditing() lands in the table, and
// load() sees it.
TEST_F(TagStoreTest, TheGridRowsAreEditableThroughTheRecordSet)
{
    tags::TagStore s = store();
    ASSERT_TRUE(s.ensureTable());
    RecordSet rows(m_dm->connectionName(), m_dm->dialect());
    ASSERT_TRUE(s.openForEditing(rows)) << rows.lastError().toStdString();
    ASSERT_TRUE(rows.append());
    rows.setFieldValue("Pattern", "95*");
    rows.setFieldValue("Label", "客服");
    rows.setFieldValue("Kind", "service");
    ASSERT_TRUE(rows.post()) << rows.lastError().toStdString();
    ASSERT_EQ(s.load().size(), 1);
    EXPECT_EQ(s.load()[0].label, "客服");
}

// The classifier is created after the rows are in, so its first classify loads them.
TEST_F(TagStoreTest, CallsAreClassifiedByKindAndBlockedOnesAreQuietUntilTheOfficeSaysOtherwise)
{
    tags::TagStore s = store();
    ASSERT_TRUE(s.ensureTable());
    ASSERT_TRUE(s.put({"400*", "推销", "blocked"}));
    ASSERT_TRUE(s.put({"13800138000", "", "vip"}));
    ASSERT_TRUE(s.put({"021*", "上海分部", "branch"}));
    // A kind typed with a leading space and the office's blocked word still counts as blocked, as
    // the later check on "075566667777" shows.
    ASSERT_TRUE(s.put({"0755*", "深圳推销", " 骚扰"}));  // the kind typed as the office says it
    tags::CallClassifier classifier(*m_dm);

    const CallTag blocked = classifier.classify("4001234567");
    EXPECT_EQ(blocked.label, "推销");
    EXPECT_TRUE(blocked.blocked);
    EXPECT_TRUE(blocked.quiet);
    EXPECT_FALSE(blocked.vip);

    // Dashes in the number do not stop the exact match.
    const CallTag vip = classifier.classify("138-0013-8000");
    // With an empty label, the kind is what is shown.
    EXPECT_EQ(vip.label, "vip");  // no label: the kind is shown
    EXPECT_TRUE(vip.vip);
    EXPECT_FALSE(vip.quiet);

    const CallTag branch = classifier.classify("02155551234");
    EXPECT_EQ(branch.label, "上海分部");
    EXPECT_FALSE(branch.blocked || branch.quiet || branch.vip);
    EXPECT_TRUE(classifier.classify("5551234").label.isEmpty());
    // Rows another desk adds or deletes count at the next call.
    ASSERT_TRUE(s.put({"5551234", "新客户", "new"}));
    EXPECT_EQ(classifier.classify("5551234").label, "新客户");
    ASSERT_TRUE(s.remove("5551234"));
    EXPECT_TRUE(classifier.classify("5551234").label.isEmpty());
    EXPECT_TRUE(classifier.classify("075566667777").blocked);

    // The quiet setting takes effect at the next classify. The call is still blocked, but no
    // longer quiet.
    m_dm->WriteStateBool(tags::kSettingsSection, tags::kQuietBlockedIdent, false);
    const CallTag heard = classifier.classify("4001234567");
    EXPECT_TRUE(heard.blocked);
    EXPECT_FALSE(heard.quiet);
}

// The number is trimmed into the pattern. "骚扰" and "拦截" give kBlocked, "VIP" and "贵宾" give kVip,
// and any other label becomes its own kind.
TEST(TagFromLabel, TheOfficesWordsSetTheKind)
{
    EXPECT_EQ(tags::tagFromLabel(" 4001234567 ", "骚扰").kind, tags::kBlocked);
    EXPECT_EQ(tags::tagFromLabel("4001234567", "骚扰").pattern, "4001234567");
    EXPECT_EQ(tags::tagFromLabel("1", "拦截").kind, tags::kBlocked);
    EXPECT_EQ(tags::tagFromLabel("1", "VIP").kind, tags::kVip);
    EXPECT_EQ(tags::tagFromLabel("1", "贵宾").kind, tags::kVip);
    EXPECT_EQ(tags::tagFromLabel("1", "快递").kind, "快递");
}

}  // namespace

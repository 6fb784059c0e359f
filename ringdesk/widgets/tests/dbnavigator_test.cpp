// SPDX-License-Identifier: GPL-3.0-or-later
// The record navigator: which buttons it shows, their hints, and how its owner joins in.
#include "deskdatatest.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/dbnavigator.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three rows with Ident a, b and c in section S are opened in ID order, with the navigator bound
// to them.
class DBNavigatorTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        // The table is emptied first, so the set holds exactly these three rows.
        exec("DELETE FROM " + q("State"));
        for (const char* ident : {"a", "b", "c"})
            exec("INSERT INTO " + q("State") + " (" + q("Section") + ", " + q("Ident") + ") VALUES ('S', ?)",
                 {QString::fromLatin1(ident)});
        m_rows.reset(m_dm->newRecordSet());
        m_rows->setSql("SELECT * FROM " + q("State") + " ORDER BY " + q("ID"));
        m_rows->setUpdateTable("State", "ID");
        ASSERT_TRUE(m_rows->open()) << m_rows->lastError().toStdString();
        m_nav.setDataSet(m_rows.get());
    }
    std::unique_ptr<RecordSet> m_rows;
    DBNavigator m_nav;
};

TEST_F(DBNavigatorTest, HintsFollowTheShownButtonsInTheirOrder)
{
    // The call list's seven buttons keep their hint numbers, which language files name.
    EXPECT_EQ(m_nav.hints(), (QStringList{"第一条", "前一条", "后一条", "最后一条", "编辑", "保存", "取消"}));
    // After four buttons are shown, setHints maps by position: "3" lands on Delete, the third
    // shown.
    m_nav.setShownButtons({DBNavigator::First, DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post});
    m_nav.setHints({"1", "2", "3", "4"});
    EXPECT_EQ(m_nav.hints(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(m_nav.button(DBNavigator::Delete)->toolTip(), "3");
    // Edit is now hidden but keeps the hint it got when the constructor first showed it.
    EXPECT_TRUE(m_nav.button(DBNavigator::Edit)->isHidden());
    EXPECT_EQ(m_nav.button(DBNavigator::Edit)->toolTip(), "编辑");
}

TEST_F(DBNavigatorTest, TheOwnerMayRefuseAStepAndHearsOfEveryClick)
{
    QList<DBNavigator::Button> heard;
    QObject::connect(&m_nav, &DBNavigator::clicked, [&](DBNavigator::Button b) { heard << b; });
    // Every step is allowed except Last.
    m_nav.beforeAction = [](DBNavigator::Button b) { return b != DBNavigator::Last; };
    // A real button click goes through the signal. The cursor starts on the first row, so Next
    // reaches row 1.
    m_nav.button(DBNavigator::Next)->click();
    EXPECT_EQ(m_rows->recNo(), 1);
    // Last is refused, so the cursor stays on row 1, yet clicked is still emitted for both
    // buttons.
    m_nav.button(DBNavigator::Last)->click();
    EXPECT_EQ(m_rows->recNo(), 1);
    EXPECT_EQ(heard, (QList<DBNavigator::Button>{DBNavigator::Next, DBNavigator::Last}));
}

TEST_F(DBNavigatorTest, InsertStartsANewRowAndDeleteAsksTheOwner)
{
    m_nav.click(DBNavigator::Delete);  // no way to delete given: nothing happens
    EXPECT_EQ(m_rows->recordCount(), 3);
    int deletes = 0;
    m_nav.deleteCurrent = [&] { ++deletes; };
    // With a deleteCurrent set, the delete goes to the owner once, because the cursor has a
    // current row.
    m_nav.click(DBNavigator::Delete);
    EXPECT_EQ(deletes, 1);
    // Insert puts the set into Insert state. The refresh after it disables Insert and enables
    // Post.
    m_nav.click(DBNavigator::Insert);
    EXPECT_EQ(m_rows->state(), RecordSet::State::Insert);
    EXPECT_FALSE(m_nav.button(DBNavigator::Insert)->isEnabled());
    EXPECT_TRUE(m_nav.button(DBNavigator::Post)->isEnabled());
}

}  // namespace

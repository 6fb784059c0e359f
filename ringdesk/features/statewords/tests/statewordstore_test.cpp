// SPDX-License-Identifier: GPL-3.0-or-later
// The state-word editor's statements on State, on the engine this program was built for.
#include "deskdatatest.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/statewords/statewordstore.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests StateWordStore against the State table on the engine the program is built for. SetUp
// empties State and writes four rows with sections B, It's, B and A, each with ident x. This gives
// a duplicate section, an apostrophe and a known order. store() builds a new store on the data
// module's connection and dialect, and sectionsOf walks a record set to collect its Section texts
// in order. The tests cover the distinct section list, opening one section by its text or every
// row for empty text, and deleting by ID with the reason for a failure kept in lastError.
class StateWordStoreTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        exec("DELETE FROM " + q("State"));
        // The order matters: the empty-section case expects the rows back in the order they are
        // written here.
        for (const char* section : {"B", "It's", "B", "A"})
            exec("INSERT INTO " + q("State") + " (" + q("Section") + ", " + q("Ident") + ") VALUES (?, ?)",
                 {QString::fromUtf8(section), QStringLiteral("x")});
        // One record set serves every case; each openSection reopens it.
        m_rows.reset(m_dm->newRecordSet());
    }
    statewords::StateWordStore store() const
    {
        return statewords::StateWordStore(m_dm->connectionName(), m_dm->dialect());
    }
    QStringList sectionsOf(RecordSet& rows) const
    {
        QStringList list;
        for (int r = 0; r < rows.recordCount(); ++r) {
            rows.moveTo(r);
            list << rows.fieldText("Section");
        }
        return list;
    }
    std::unique_ptr<RecordSet> m_rows;
};

TEST_F(StateWordStoreTest, ListsEverySectionOnce)
{
    QStringList sections = store().sections();
    // Only the set of sections is checked, not its order, so the list is sorted first.
    sections.sort();
    EXPECT_EQ(sections, (QStringList{"A", "B", "It's"}));
}

TEST_F(StateWordStoreTest, OpensOneSectionByItsTextOrEveryRowForNone)
{
    // A text shaped like statement text must match no row, which shows the section is compared as
    // a value. Empty text opens the whole table.
    const struct {
        const char* section;
        QStringList expected;
    } cases[] = {
        {"B", {"B", "B"}},
        {"It's", {"It's"}},
        {"' OR '1'='1", {}},
        {"", {"B", "It's", "B", "A"}},  // in the order the rows were written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The same m_rows is reopened for each case, replacing the previous rows.
        ASSERT_TRUE(store().openSection(*m_rows, QString::fromUtf8(c.section))) << m_rows->lastError().toStdString();
        EXPECT_EQ(sectionsOf(*m_rows), c.expected);
    }
}

TEST_F(StateWordStoreTest, DeletesOnlyTheRowOfThatKeyAndSaysWhyItCannot)
{
    statewords::StateWordStore s = store();
    ASSERT_TRUE(s.openSection(*m_rows, "B"));
    // After opening section B the current row is the first B, so its ID is the one deleted. The
    // remaining list "It's", "B", "A" confirms this.
    const QVariant id = m_rows->fieldByName("ID");
    // The set is closed before the delete and reopened afterwards, so it shows the table as it is
    // after the delete.
    m_rows->close();
    EXPECT_TRUE(s.deleteRow(id));
    ASSERT_TRUE(s.openSection(*m_rows, ""));
    EXPECT_EQ(sectionsOf(*m_rows), (QStringList{"It's", "B", "A"}));
    m_rows->close();

    // Not prepared: PostgreSQL prepares no DDL.
    QSqlQuery ddl(m_dm->database());
    // Renaming the table makes the same delete fail. The table is renamed back at the end so later
    // tests find State.
    ASSERT_TRUE(ddl.exec("ALTER TABLE " + q("State") + " RENAME TO " + q("StateGone")));
    EXPECT_FALSE(s.deleteRow(id));
    EXPECT_FALSE(s.lastError().isEmpty());
    EXPECT_TRUE(ddl.exec("ALTER TABLE " + q("StateGone") + " RENAME TO " + q("State")));
}

}  // namespace

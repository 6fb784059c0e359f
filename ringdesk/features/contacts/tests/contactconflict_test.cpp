// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks edit one contact: the second to save is asked, and the contact book follows what other
// desks stored without losing what is being typed.
#include "deskdatatest.h"
#include "ringdesk/features/contacts/contactbook.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using contacts::ContactBook;

// Desk A's book on the data module's connection; desk B's on a second connection to the database.
class ContactConflictTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        // Each test starts with one contact, 张三 in 北京, and with a second connection named deskB to
        // the same database, so the two books see each other's writes only through the database.
        DeskDataTest::SetUp();
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Addr") + ", " + q("Rema") +
                 ") VALUES (?, ?, ?)",
             {QStringLiteral("张三"), QStringLiteral("北京"), QStringLiteral("老客户")});
        m_db->openConnection(QStringLiteral("deskB"));
        m_a = std::make_unique<ContactBook>(m_dm->connectionName(), m_dm->dialect());
        m_b = std::make_unique<ContactBook>(QStringLiteral("deskB"), m_dm->dialect());
    }
    void TearDown() override
    {
        // The books are released first, so nothing reading through deskB is left when that
        // connection is closed and removed.
        m_a.reset();
        m_b.reset();
        QSqlDatabase::database(QStringLiteral("deskB"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("deskB"));
        DeskDataTest::TearDown();
    }
    QString stored(const char* field)
    {
        return exec("SELECT " + q(field) + " FROM " + q("Users") + " ORDER BY " + q("ID"))
            .toString();  // the first contact
    }
    // Both books read the row; B changes the name and saves; A changes the address and saves.
    void editOnBothDesks()
    {
        ASSERT_TRUE(m_a->runQuery() && m_b->runQuery());
        // Desk A's setField starts its edit here and reads 张三 in 北京 as its baseline before desk B
        // stores 张三丰. A's later post therefore meets a change made after its read.
        ASSERT_TRUE(m_a->setField(QStringLiteral("Addr"), QStringLiteral("上海")));
        ASSERT_TRUE(m_b->setField(QStringLiteral("User"), QStringLiteral("张三丰")));
        ASSERT_TRUE(m_b->post()) << m_b->lastError().toStdString();
    }

    std::unique_ptr<ContactBook> m_a, m_b;
};

TEST_F(ContactConflictTest, SavingOverAnotherDesksChangeAsksAndStoresTheAnswer)
{
    const struct {
        EditConflictChoice choice;
        const char *user, *addr;
    } cases[] = {
        {EditConflictChoice::KeepMine, "张三", "上海"},
        {EditConflictChoice::TakeTheirs, "张三丰", "北京"},
        {EditConflictChoice::Merge, "张三丰", "上海"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addr + std::string(c.user));
        // The row is reset each round, because the previous round stored its answer.
        exec("UPDATE " + q("Users") + " SET " + q("User") + " = ?, " + q("Addr") + " = ?",
             {QStringLiteral("张三"), QStringLiteral("北京")});
        ASSERT_NO_FATAL_FAILURE(editOnBothDesks());
        QStringList asked;
        // Set only after both desks have edited, so only A's post can ask; B's book has no
        // callback and stores its change outright.
        m_a->onConflict = [&](const ContactFields& mine, const ContactFields& theirs) {
            asked << mine.value("User").toString() + mine.value("Addr").toString() + u'|' +
                         theirs.value("User").toString() + theirs.value("Addr").toString();
            return c.choice;
        };
        EXPECT_TRUE(m_a->post()) << m_a->lastError().toStdString();
        // Asked exactly once, with mine (A's buffer: the old name and the new address) before the
        // bar and theirs (B's stored row) after it.
        EXPECT_EQ(asked, QStringList{QStringLiteral("张三上海|张三丰北京")});
        // KeepMine writes A's old name back over B's, TakeTheirs leaves B's row untouched, and
        // Merge keeps each desk's own change.
        EXPECT_EQ(stored("User"), QString::fromUtf8(c.user));
        EXPECT_EQ(stored("Addr"), QString::fromUtf8(c.addr));
        EXPECT_EQ(m_a->state(), ContactBook::State::Browse);
        EXPECT_EQ(m_a->rows().text(m_a->current(), "User"), QString::fromUtf8(c.user))
            << "the book shows what is stored";
    }
}

TEST_F(ContactConflictTest, NoQuestionWhenNobodyElseChangedTheRowOrBothStoredTheSame)
{
    int asked = 0;
    m_a->onConflict = [&](const ContactFields&, const ContactFields&) {
        ++asked;
        return EditConflictChoice::KeepMine;
    };
    // A edits alone first: nobody else wrote, so no question.
    ASSERT_TRUE(m_a->runQuery());
    ASSERT_TRUE(m_a->setField(QStringLiteral("Addr"), QStringLiteral("上海")));
    EXPECT_TRUE(m_a->post());
    ASSERT_TRUE(m_a->runQuery() && m_b->runQuery());
    // Then B stores 广州 and A types the same address. The stored row already holds A's value, so
    // there is no question either.
    ASSERT_TRUE(m_b->setField(QStringLiteral("Addr"), QStringLiteral("广州")) && m_b->post());
    ASSERT_TRUE(m_a->setField(QStringLiteral("Addr"), QStringLiteral("广州")));
    EXPECT_TRUE(m_a->post());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(stored("Addr"), QStringLiteral("广州"));
}

TEST_F(ContactConflictTest, TheWindowReadsOtherDesksRowsOnceTheTypedRowIsSavedAndAsksOverTheirChange)
{
    std::function<void()> refresh;
    int asked = 0;
    ContactBookHooks hooks;
    // The window hands over its refresh callback when it opens; the test keeps it to play another
    // desk's notice.
    hooks.opened = [&](QWidget*, const std::function<void()>& r) { refresh = r; };
    hooks.askConflict = [&](QWidget*, const ContactFields&, const ContactFields&) {
        ++asked;
        return EditConflictChoice::Merge;
    };
    auto* window = new TfrmUserSetup(*m_dm, hooks);
    window->show();
    ASSERT_TRUE(refresh);
    // The cursor moves to the end so the typed text is appended to 北京, which starts an edit.
    window->box(QStringLiteral("Addr"))->end(false);
    QTest::keyClicks(window->box(QStringLiteral("Addr")), QStringLiteral(" Rd"));
    ASSERT_EQ(window->book().state(), ContactBook::State::Edit);
    // Another desk adds a contact and changes 张三's remark while A is typing.
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)", {QStringLiteral("李四")});
    exec("UPDATE " + q("Users") + " SET " + q("Rema") + " = ? WHERE " + q("User") + " = ?",
         {QStringLiteral("改期"), QStringLiteral("张三")});
    // While a contact is being edited, refresh neither re-reads the rows nor touches the boxes, so
    // the count stays 1.
    refresh();
    EXPECT_EQ(window->box(QStringLiteral("Addr"))->text(), QStringLiteral("北京 Rd")) << "typing is kept";
    EXPECT_EQ(window->book().rows().count(), 1);
    // Posting asks once, since the remark changed elsewhere and the address here, and stores both.
    // The rows are then read again, taking in the other desk's new contact, and 张三 stays current.
    window->Navigate(7);  // post
    EXPECT_EQ(window->book().rows().count(), 2);
    EXPECT_EQ(window->box(QStringLiteral("User"))->text(), QStringLiteral("张三"))
        << "the same row stays current";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored("Rema"), QStringLiteral("改期"));
    EXPECT_EQ(stored("Addr"), QStringLiteral("北京 Rd"));
    refresh();  // browsing: read at once
    EXPECT_EQ(window->book().rows().count(), 2);
    delete window;
}

TEST_F(ContactConflictTest, TheSurnameAndGroupListsTakeInOtherDesksWritesAndKeepWhatIsPickedOrTyped)
{
    std::function<void()> refresh;
    ContactBookHooks hooks;
    hooks.opened = [&](QWidget*, const std::function<void()>& r) { refresh = r; };
    // 李四 in group 客户 exists before the window opens, so the surname list starts with 李 and 张.
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Grp") + ") VALUES (?, ?)",
         {QStringLiteral("李四"), QStringLiteral("客户")});
    auto* window = new TfrmUserSetup(*m_dm, hooks);
    window->show();
    ASSERT_TRUE(refresh);
    QComboBox* surnames = window->surnameBox();
    QComboBox* groups = window->groupBox();
    const auto items = [](QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    ASSERT_FALSE(items(surnames).contains(QStringLiteral("王")));
    // Picking 张 filters the book down to 张三.
    surnames->setCurrentText(QStringLiteral("张"));
    ASSERT_EQ(window->book().rows().count(), 1);

    // Browsing: another desk adds a surname and a group.
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Grp") + ") VALUES (?, ?)",
         {QStringLiteral("王五"), QStringLiteral("供应商")});
    // While browsing, the surname and group lists take in 王 and 供应商, and the pick and its filter
    // stay as they were.
    refresh();
    EXPECT_EQ(items(surnames).count(QStringLiteral("王")), 1);
    EXPECT_EQ(items(surnames).size(), 4) << "the empty entry and three surnames";
    EXPECT_TRUE(items(groups).contains(QStringLiteral("供应商")));
    EXPECT_EQ(surnames->currentText(), QStringLiteral("张")) << "the pick stays";
    EXPECT_EQ(window->book().rows().count(), 1) << "and so does its filter";

    // Typing a group: another desk's new group is listed, the typed text stays where it was.
    groups->lineEdit()->setFocus();
    // Typing in the group's edit line starts an edit of 张三. The cursor is then placed at 1 to
    // check that refresh leaves it there.
    QTest::keyClicks(groups->lineEdit(), QStringLiteral("VIP"));
    ASSERT_EQ(window->book().state(), ContactBook::State::Edit);
    groups->lineEdit()->setCursorPosition(1);
    exec("UPDATE " + q("Users") + " SET " + q("Grp") + " = ? WHERE " + q("User") + " = ?",
         {QStringLiteral("代理商"), QStringLiteral("李四")});
    // The list gains 代理商 while the typed VIP, its cursor position and the surname pick are all
    // untouched.
    refresh();
    EXPECT_TRUE(items(groups).contains(QStringLiteral("代理商")));
    EXPECT_EQ(groups->currentText(), QStringLiteral("VIP"));
    EXPECT_EQ(groups->lineEdit()->cursorPosition(), 1);
    EXPECT_EQ(surnames->currentText(), QStringLiteral("张"));
    // The post stores VIP on 张三, the first contact by ID.
    window->Navigate(7);  // post
    EXPECT_EQ(stored("Grp"), QStringLiteral("VIP"));

    // A surname picked whose last contact another desk deleted stays picked.
    exec("DELETE FROM " + q("Users") + " WHERE " + q("User") + " = ?", {QStringLiteral("张三")});
    // With 张三 deleted the filter matches nothing, yet the pick 张 is kept even though no name has
    // that surname any more.
    refresh();
    EXPECT_EQ(surnames->currentText(), QStringLiteral("张"));
    EXPECT_EQ(window->book().rows().count(), 0);
    delete window;
}

}  // namespace

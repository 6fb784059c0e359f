// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks edit one contact: the second to save is asked, and the contact book follows what other
// desks stored without losing what is being typed.
#include "deskdatatest.h"
#include "ringdesk/features/contacts/contactbook.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QLineEdit>
#include <QTest>

namespace {

using contacts::ContactBook;
using contacts::ContactFields;

TEST(ContactMerge, EachSidesOwnChangeSurvivesAndBothRemarksAreKept)
{
    const auto fields = [](const char* user, const char* addr, const char* rema) {
        return ContactFields{{"User", QString::fromUtf8(user)},
                             {"Addr", QString::fromUtf8(addr)},
                             {"Rema", QString::fromUtf8(rema)}};
    };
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
        const ContactFields merged = contacts::mergeContact(read, c.mine, c.theirs);
        for (const QString f : {"User", "Addr", "Rema"})
            EXPECT_EQ(merged.value(f).toString(), c.merged.value(f).toString()) << f.toStdString();
    }
}

// Desk A's book on the data module's connection; desk B's on a second connection to the database.
class ContactConflictTest : public DeskDataTest {
protected:
    void SetUp() override
    {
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
        exec("UPDATE " + q("Users") + " SET " + q("User") + " = ?, " + q("Addr") + " = ?",
             {QStringLiteral("张三"), QStringLiteral("北京")});
        ASSERT_NO_FATAL_FAILURE(editOnBothDesks());
        QStringList asked;
        m_a->onConflict = [&](const ContactFields& mine, const ContactFields& theirs) {
            asked << mine.value("User").toString() + mine.value("Addr").toString() + u'|' +
                         theirs.value("User").toString() + theirs.value("Addr").toString();
            return c.choice;
        };
        EXPECT_TRUE(m_a->post()) << m_a->lastError().toStdString();
        EXPECT_EQ(asked, QStringList{QStringLiteral("张三上海|张三丰北京")});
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
    ASSERT_TRUE(m_a->runQuery());
    ASSERT_TRUE(m_a->setField(QStringLiteral("Addr"), QStringLiteral("上海")));
    EXPECT_TRUE(m_a->post());
    ASSERT_TRUE(m_a->runQuery() && m_b->runQuery());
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
    hooks.opened = [&](QWidget*, const std::function<void()>& r) { refresh = r; };
    hooks.askConflict = [&](QWidget*, const ContactFields&, const ContactFields&) {
        ++asked;
        return EditConflictChoice::Merge;
    };
    auto* window = new TfrmUserSetup(*m_dm, hooks);
    window->show();
    ASSERT_TRUE(refresh);
    window->box(QStringLiteral("Addr"))->end(false);
    QTest::keyClicks(window->box(QStringLiteral("Addr")), QStringLiteral(" Rd"));
    ASSERT_EQ(window->book().state(), ContactBook::State::Edit);
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)", {QStringLiteral("李四")});
    exec("UPDATE " + q("Users") + " SET " + q("Rema") + " = ? WHERE " + q("User") + " = ?",
         {QStringLiteral("改期"), QStringLiteral("张三")});
    refresh();
    EXPECT_EQ(window->box(QStringLiteral("Addr"))->text(), QStringLiteral("北京 Rd")) << "typing is kept";
    EXPECT_EQ(window->book().rows().count(), 1);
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

}  // namespace

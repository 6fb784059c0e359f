// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks on the contacts with the live-desks feature installed as the program installs it: the
// main window's contact save asks over the other desk's change, and the contact book's surname and
// group lists follow the other desk's writes.
#include "deskdatatest.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"
#include "testing/waitfor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Desk A: the fixture's data module with the feature installed, its main window `m_owner` over the
// calls and contacts `m_a`. Desk B: a second data module on the same database, saving as its main
// window does.
class ContactFollowTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Addr") + ", " + q("Rema") + ", " +
                 q("Grp") + ") VALUES (?, ?, ?, ?)",
             {QStringLiteral("张三"), QStringLiteral("北京"), QStringLiteral("老客户"),
              QStringLiteral("客户")});
        m_id = exec("SELECT max(" + q("ID") + ") FROM " + q("Users")).toString();
        m_deskB = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_deskB->connected());
        m_a = std::make_unique<CallRecords>(*m_dm);
        m_b = std::make_unique<CallRecords>(*m_deskB);
        m_owner = std::make_unique<QWidget>();
        DeskFeatureContext context{m_main, m_query, m_book, *m_dm, {}};
        context.window.callRecords = [this](QWidget* owner) {
            return owner == m_owner.get() ? m_a.get() : nullptr;
        };
        m_feature.install(context);
        ASSERT_TRUE(m_main.windowOpened);
        m_main.windowOpened(m_owner.get());
    }
    void TearDown() override
    {
        m_owner.reset();
        m_a.reset();
        m_b.reset();
        m_deskB.reset();
        DeskDataTest::TearDown();
    }

    QString stored(const char* field)
    {
        return exec("SELECT " + q(field) + " FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {m_id})
            .toString();
    }
    static void change(CallRecords& desk, const QString& id, const char* field, const QString& value)
    {
        ASSERT_TRUE(desk.FindUserById(id));
        ASSERT_TRUE(desk.editContact());
        ASSERT_TRUE(desk.users().setFieldValue(QLatin1String(field), value));
    }
    // The next question box is answered with the button of that name (none: closed unanswered);
    // what it showed is kept in m_shown.
    void answerNextQuestion(const char* button)
    {
        auto* timer = new QTimer(m_owner.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->deleteLater();
            timer->stop();
            m_shown << box->text() + u'|' + box->informativeText();
            if (button)
                box->findChild<QPushButton*>(QLatin1String(button))->click();
            else
                box->close();  // the title bar's close button
        });
        timer->start(10);
    }

    VeskMainHooks m_main;
    CallQueryHooks m_query;
    ContactBookHooks m_book;
    LiveDesksFeature m_feature;
    std::unique_ptr<TdmTele> m_deskB;
    std::unique_ptr<CallRecords> m_a, m_b;
    std::unique_ptr<QWidget> m_owner;
    QString m_id;
    QStringList m_shown;
};

TEST_F(ContactFollowTest, TheMainWindowsSaveOverAnotherDesksChangeAsksAndStoresTheAnswer)
{
    const struct {
        const char* button;  // none: the box closed without a choice
        CallRecords::ContactSave result;
        const char *user, *addr, *rema;
    } cases[] = {
        {"btnKeepMine", CallRecords::ContactSave::Saved, "张三", "上海", "老客户 要发票"},
        {"btnTakeTheirs", CallRecords::ContactSave::TookTheirs, "张三丰", "北京", "改期"},
        {"btnMerge", CallRecords::ContactSave::Saved, "张三丰", "上海", "改期\n老客户 要发票"},
        {nullptr, CallRecords::ContactSave::Saved, "张三丰", "上海", "改期\n老客户 要发票"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        m_shown.clear();
        exec("UPDATE " + q("Users") + " SET " + q("User") + " = ?, " + q("Addr") + " = ?, " + q("Rema") +
                 " = ?",
             {QStringLiteral("张三"), QStringLiteral("北京"), QStringLiteral("老客户")});
        // A shows the contact and types; B changes the name and the remark and saves first.
        ASSERT_NO_FATAL_FAILURE(change(*m_a, m_id, "Addr", QStringLiteral("上海")));
        ASSERT_TRUE(m_a->users().setFieldValue(QStringLiteral("Rema"), QStringLiteral("老客户 要发票")));
        ASSERT_NO_FATAL_FAILURE(change(*m_b, m_id, "User", QStringLiteral("张三丰")));
        ASSERT_TRUE(m_b->users().setFieldValue(QStringLiteral("Rema"), QStringLiteral("改期")));
        ASSERT_EQ(m_b->saveContact({}), CallRecords::ContactSave::Saved);

        answerNextQuestion(c.button);
        EXPECT_EQ(m_a->saveContact({}), c.result);
        ASSERT_EQ(m_shown.size(), 1) << "asked once";
        const QString shown = m_shown.first();
        EXPECT_TRUE(shown.contains(QStringLiteral("已被其他坐席修改"))) << shown.toStdString();
        for (const char* line :
             {"姓名：张三  →  张三丰", "地址：上海  →  北京", "备注：老客户 要发票  →  改期"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line << " in " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("分组"))) << "a field both desks agree on is not listed";

        EXPECT_EQ(stored("User"), QString::fromUtf8(c.user));
        EXPECT_EQ(stored("Addr"), QString::fromUtf8(c.addr));
        EXPECT_EQ(stored("Rema"), QString::fromUtf8(c.rema));
        EXPECT_EQ(stored("Grp"), QStringLiteral("客户")) << "a field nobody changed stays";
        // The window shows what is stored, its contact still the current one.
        EXPECT_EQ(m_a->users().state(), RecordSet::State::Browse);
        EXPECT_EQ(m_a->users().fieldText(QStringLiteral("ID")), m_id);
        for (const char* field : {"User", "Addr", "Rema"})
            EXPECT_EQ(m_a->users().fieldText(QLatin1String(field)), stored(field)) << field;
    }
}

TEST_F(ContactFollowTest, NoQuestionWhenNobodyElseChangedTheContactOrBothStoredTheSame)
{
    answerNextQuestion("btnTakeTheirs");  // would drop A's edit, were A asked
    ASSERT_NO_FATAL_FAILURE(change(*m_a, m_id, "Addr", QStringLiteral("上海")));
    EXPECT_EQ(m_a->saveContact({}), CallRecords::ContactSave::Saved);
    EXPECT_EQ(stored("Addr"), QStringLiteral("上海"));
    // Both desks type the same address; B saves first.
    ASSERT_NO_FATAL_FAILURE(change(*m_a, m_id, "Addr", QStringLiteral("广州")));
    ASSERT_NO_FATAL_FAILURE(change(*m_b, m_id, "Addr", QStringLiteral("广州")));
    ASSERT_EQ(m_b->saveContact({}), CallRecords::ContactSave::Saved);
    EXPECT_EQ(m_a->saveContact({}), CallRecords::ContactSave::Saved);
    // A contact another desk deleted meanwhile cannot be saved, and nobody is asked about it.
    ASSERT_NO_FATAL_FAILURE(change(*m_a, m_id, "Addr", QStringLiteral("深圳")));
    exec("DELETE FROM " + q("Users") + " WHERE " + q("ID") + " = ?", {m_id});
    EXPECT_EQ(m_a->saveContact({}), CallRecords::ContactSave::Failed);
    waitForPostedEvents();
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join(u';').toStdString();
}

TEST_F(ContactFollowTest, TheContactBooksListsTakeInAnotherDesksSurnameAndGroupAndKeepThePick)
{
    if (kTestEngine != SqlEngine::Postgres)
        GTEST_SKIP() << "one desk on the embedded engine: nobody else writes";
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)", {QStringLiteral("李四")});
    auto* book = new TfrmUserSetup(*m_dm, m_book);
    book->show();
    book->surnameBox()->setCurrentText(QStringLiteral("张"));
    ASSERT_EQ(book->book().rows().count(), 1);
    const auto listed = [](QComboBox* list, const QString& text) { return list->findText(text) >= 0; };
    ASSERT_FALSE(listed(book->surnameBox(), QStringLiteral("王")));
    // Desk B adds a contact of a new surname and moves another into a new group, as its windows do.
    m_b->appendContactFor(QStringLiteral("13500000000"));
    ASSERT_TRUE(m_b->users().setFieldValue(QStringLiteral("User"), QStringLiteral("王五")));
    ASSERT_EQ(m_b->saveContact({}), CallRecords::ContactSave::Added);
    const QString liSi = exec("SELECT " + q("ID") + " FROM " + q("Users") + " WHERE " + q("User") + " = ?",
                              {QStringLiteral("李四")})
                             .toString();
    ASSERT_NO_FATAL_FAILURE(change(*m_b, liSi, "Grp", QStringLiteral("供应商")));
    ASSERT_EQ(m_b->saveContact({}), CallRecords::ContactSave::Saved);

    EXPECT_TRUE(waitFor(
        [&] {
            return listed(book->surnameBox(), QStringLiteral("王")) &&
                   listed(book->groupBox(), QStringLiteral("供应商"));
        },
        5000));
    EXPECT_EQ(book->surnameBox()->currentText(), QStringLiteral("张")) << "the pick stays";
    EXPECT_EQ(book->book().rows().count(), 1) << "and so does its filter";
    EXPECT_EQ(book->groupBox()->currentText(), QStringLiteral("客户")) << "the shown contact's group";
    delete book;
}

}  // namespace

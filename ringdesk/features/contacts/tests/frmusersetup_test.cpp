// The contact book window on the engine this program was built for (offscreen).
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class UserSetupTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        delete m_window.data();
        DeskDataTest::TearDown();
    }
    void addContact(const QString& user, const QString& tele1 = {}, const QString& group = {})
    {
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ", " + q("Grp") +
                 ") VALUES (?, ?, ?)",
             {user, tele1, group});
    }
    int count() { return exec("SELECT COUNT(*) FROM " + q("Users")).toInt(); }

    TfrmUserSetup& window()
    {
        if (!m_window) {
            m_window = new TfrmUserSetup(*m_dm);
            m_window->now = [] { return QDateTime(QDate(2007, 1, 2), QTime(3, 4, 5)); };
            m_window->inputText = [this](QString& text, const QString&, const QString&) {
                return nextInput(text);
            };
            m_window->show();
        }
        return *m_window;
    }
    QString userAt(int row) { return m_window->book().rows().text(row, "User"); }
    // What the grid shows in a row, column by column from the name on.
    QString gridText(int row, int column = 0)
    {
        return m_window->grid()->model()->index(row, column).data().toString();
    }
    void selectContact(const QString& user)
    {
        for (int r = 0; r < m_window->book().rows().count(); ++r)
            if (userAt(r) == user) {
                m_window->grid()->setCurrentIndex(m_window->grid()->model()->index(r, 0));
                return;
            }
        FAIL() << user.toStdString();
    }
    void type(const QString& field, const QString& text)
    {
        QLineEdit* box = window().box(field);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    QPointer<TfrmUserSetup> m_window;
};

TEST_F(UserSetupTest, SurnameListAndFilter)
{
    for (const char* n : {"欧阳修", "欧阳锋", "李四", "Smith", "", "A_B", "AxB"})
        addContact(QString::fromUtf8(n));
    TfrmUserSetup& w = window();
    QStringList items;
    for (int i = 0; i < w.surnameBox()->count(); ++i)
        items << w.surnameBox()->itemText(i);
    EXPECT_TRUE(items.contains(QStringLiteral("欧阳")));
    EXPECT_EQ(items.count(QStringLiteral("欧阳")), 1);
    w.surnameBox()->setCurrentText(QStringLiteral("欧阳"));
    EXPECT_EQ(w.book().rows().count(), 2);
    // The surname matches literally: "A_" is not "Ax".
    w.book().filterSurname("A_");
    EXPECT_EQ(w.book().rows().count(), 1);
}

TEST_F(UserSetupTest, QuotesAreStoredAndFoundLiterally)
{
    addContact("Smith");
    TfrmUserSetup& w = window();
    w.Navigate(4);  // insert
    type("User", "O'Brien; DROP TABLE Users");
    type("Tele1", "010-'1'");
    w.Navigate(7);  // post
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(
        exec("SELECT " + q("CDate") + " FROM " + q("Users") + " WHERE " + q("Tele1") + " = ?", {"010-'1'"})
            .toDateTime(),
        QDateTime(QDate(2007, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(w.box("User")->text(), "O'Brien; DROP TABLE Users");  // the new row is current

    m_inputs.push_back("O'Brien%");
    w.FieldQuery("User", true);
    ASSERT_EQ(w.book().rows().count(), 1);
    EXPECT_EQ(userAt(0), "O'Brien; DROP TABLE Users");
    m_inputs.push_back("010-'1'");
    w.FieldQuery("Tele1", false);
    EXPECT_EQ(w.book().rows().count(), 1);
}

TEST_F(UserSetupTest, TypingEditsOnlyWithAutomaticEditingAndTheSettingIsStored)
{
    addContact("Smith");
    TfrmUserSetup& w = window();
    EXPECT_TRUE(w.autoEdit());
    w.action("miAutoEdit")->trigger();
    EXPECT_FALSE(w.autoEdit());
    EXPECT_EQ(m_dm->ReadStateValue("系统状态", "自动进入编辑状态", "?"), "否");
    type("Corp", "Acme");
    EXPECT_EQ(w.book().state(), contacts::ContactBook::State::Browse);
    EXPECT_EQ(w.box("Corp")->text(), "");
    w.action("miAutoEdit")->trigger();
    type("Corp", "Acme");
    EXPECT_EQ(w.book().state(), contacts::ContactBook::State::Edit);
    w.Navigate(7);
    EXPECT_EQ(exec("SELECT " + q("Corp") + " FROM " + q("Users")).toString(), "Acme");
}

TEST_F(UserSetupTest, EnterMovesOnUnlessATelephoneIsTooLong)
{
    addContact("Smith");
    TfrmUserSetup& w = window();
    QApplication::setActiveWindow(&w);
    for (const auto& [number, message] :
         {std::pair{"12345678901234567", true}, {"1234567890123456", false}}) {
        m_messages.clear();
        type("Tele1", number);
        ASSERT_TRUE(w.box("Tele1")->hasFocus());
        QTest::keyClick(w.box("Tele1"), Qt::Key_Return);
        EXPECT_EQ(m_messages.size(), message ? 1 : 0) << number;
        EXPECT_EQ(w.box("Tele1")->hasFocus(), message) << number;
    }
}

TEST_F(UserSetupTest, PickingAGroupFromTheListEditsTheContact)
{
    const struct {
        const char* name;
        std::function<void(QComboBox*, int)> pick;
    } ways[] = {
        {"arrow key", [](QComboBox* box, int) { QTest::keyClick(box, Qt::Key_Down); }},
        {"the list",
         [](QComboBox* box, int item) {
             box->showPopup();
             QAbstractItemView* list = box->view();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualRect(list->model()->index(item, 0)).center());
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        exec("DELETE FROM " + q("Users"));
        addContact("Smith", "1", "Friends");
        addContact("Jones", "2", "Work");
        TfrmUserSetup& w = window();
        selectContact("Smith");
        QComboBox* group = w.groupBox();
        ASSERT_EQ(group->currentText(), "Friends");
        const int work = group->findText("Work");
        ASSERT_EQ(work, group->currentIndex() + 1);
        way.pick(group, work);
        EXPECT_EQ(w.book().state(), contacts::ContactBook::State::Edit);
        EXPECT_EQ(w.box("Grp")->text(), "Work");
        w.Navigate(7);
        EXPECT_EQ(exec("SELECT " + q("Grp") + " FROM " + q("Users") + " WHERE " + q("User") + " = 'Smith'")
                      .toString(),
                  "Work");
        delete m_window.data();
    }
}

TEST_F(UserSetupTest, ANewContactGetsARowOfItsOwnUntilPostedOrCancelled)
{
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "posted" : "cancelled");
        exec("DELETE FROM " + q("Users"));
        addContact("Smith", "1");
        addContact("Jones", "2");
        TfrmUserSetup& w = window();
        selectContact("Jones");
        const int jones = w.grid()->currentIndex().row();
        w.Navigate(4);  // insert
        EXPECT_EQ(gridText(jones), "Jones");
        ASSERT_EQ(w.grid()->model()->rowCount(), 3);
        EXPECT_EQ(w.grid()->currentIndex().row(), 2);
        type("User", "Brown");
        type("Tele1", "3");
        // The selected contact's row still shows it; the new one shows what is typed.
        EXPECT_EQ(gridText(jones), "Jones");
        EXPECT_EQ(gridText(jones, 3), "2");
        EXPECT_EQ(gridText(2), "Brown");
        EXPECT_EQ(gridText(2, 3), "3");
        w.Navigate(post ? 7 : 8);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
        ASSERT_EQ(w.grid()->model()->rowCount(), post ? 3 : 2);
        QStringList names;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            names << gridText(r);
        names.sort();
        EXPECT_EQ(names, post ? QStringList({"Brown", "Jones", "Smith"}) : QStringList({"Jones", "Smith"}));
        EXPECT_EQ(w.box("User")->text(), post ? "Brown" : "Jones");
        EXPECT_EQ(gridText(w.grid()->currentIndex().row()), w.box("User")->text());
        delete m_window.data();
    }
}

TEST_F(UserSetupTest, TitleClicksSortInTheDatabase)
{
    for (const char* n : {"b", "c", "a"})
        addContact(n);
    TfrmUserSetup& w = window();
    w.TitleClick(0);
    EXPECT_EQ(userAt(0) + userAt(1) + userAt(2), "abc");
    w.TitleClick(0);
    EXPECT_EQ(userAt(0) + userAt(1) + userAt(2), "cba");
    w.TitleClick(0);
    EXPECT_EQ(userAt(0) + userAt(1) + userAt(2), "bca");
}

TEST_F(UserSetupTest, AnEditOfAContactDeletedMeanwhileIsNotStoredAsANewOne)
{
    addContact("Smith");
    TfrmUserSetup& w = window();
    type("Corp", "Acme");
    exec("DELETE FROM " + q("Users"));  // another desk
    w.Navigate(7);
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(w.book().rows().count(), 0);
}

TEST_F(UserSetupTest, DeleteAllAsksTwice)
{
    addContact("Smith");
    addContact("Jones");
    TfrmUserSetup& w = window();
    m_answers = {IDYES, IDCANCEL};
    w.DeleteAll();
    EXPECT_EQ(count(), 2);
    m_answers = {IDYES, IDOK};
    w.DeleteAll();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(w.book().rows().count(), 0);
    EXPECT_EQ(m_messages.size(), 4);
}

TEST_F(UserSetupTest, TheNavigatorDeletesTheCurrentContact)
{
    addContact("Smith");
    addContact("Jones");
    TfrmUserSetup& w = window();
    w.Navigate(5);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w.book().rows().count(), 1);
}


TEST_F(UserSetupTest, EscClosesTheBookAndAsksFirstAboutAContactBeingEdited)
{
    struct Case {
        const char* name;
        bool editing;
        int answer;
        bool closed;
        const char* stored;
    };
    const Case cases[] = {
        {"clean", false, 0, true, "Smith"},
        {"editing, yes", true, IDYES, true, "Smyth"},
        {"editing, no", true, IDNO, true, "Smith"},
        {"editing, cancel", true, IDCANCEL, false, "Smith"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM " + q("Users"));
        addContact("Smith", "1");
        m_messages.clear();
        TfrmUserSetup& w = window();
        if (c.editing)
            type("User", "Smyth");
        m_answers = {c.answer};
        QTest::keyClick(w.box("User"), Qt::Key_Escape);
        EXPECT_EQ(m_messages.size(), c.editing ? 1 : 0) << m_messages.join('|').toStdString();
        EXPECT_EQ(!m_window || !m_window->isVisible(), c.closed);
        EXPECT_EQ(exec("SELECT " + q("User") + " FROM " + q("Users")).toString(), c.stored);
        m_answers.clear();
        delete m_window.data();
    }
}

}  // namespace

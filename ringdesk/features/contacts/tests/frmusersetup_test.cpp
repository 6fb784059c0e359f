// SPDX-License-Identifier: GPL-3.0-or-later
// The contact book window on the engine this program was built for (offscreen).
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test drives one window on the test database. The window is built on first use with a fixed
// clock, and its text prompts are answered from the fixture's queued inputs.
class UserSetupTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        // m_window is a QPointer, so a window a test already deleted is null here and deleting it
        // does nothing.
        delete m_window.data();
        DeskDataTest::TearDown();
    }
    void addContact(const QString& user, const QString& tele1 = {}, const QString& group = {})
    {
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ", " + q("Grp") +
                 ") VALUES (?, ?, ?)",
             {user, tele1, group});
    }
    // Counts every stored contact, whatever filter the window shows.
    int count() { return exec("SELECT COUNT(*) FROM " + q("Users")).toInt(); }

    TfrmUserSetup& window()
    {
        // Tests that delete the window get a fresh one on the next call, built over the data as it
        // stands then.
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
    // Reads the book's rows directly, not what the grid displays.
    QString userAt(int row) { return m_window->book().rows().text(row, "User"); }
    // What the grid shows in a row, column by column from the name on.
    QString gridText(int row, int column = 0)
    {
        // Reads through the grid's model, which also holds the extra row shown for a contact being
        // inserted.
        return m_window->grid()->model()->index(row, column).data().toString();
    }
    void selectContact(const QString& user)
    {
        for (int r = 0; r < m_window->book().rows().count(); ++r)
            if (userAt(r) == user) {
                m_window->grid()->setCurrentIndex(m_window->grid()->model()->index(r, 0));
                return;
            }
        // A contact not found fails the test rather than leaving another row current.
        FAIL() << user.toStdString();
    }
    void type(const QString& field, const QString& text)
    {
        QLineEdit* box = window().box(field);
        // The box gets focus and its text is selected, so the keys go through the window's
        // handlers and replace what the box showed.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    QPointer<TfrmUserSetup> m_window;
};

TEST_F(UserSetupTest, SurnameListAndFilter)
{
    // Two 欧阳 names should give one 欧阳 entry; the empty name gives no surname.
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
    // Navigate 4 inserts and 7 posts. Quotes and a semicolon are stored verbatim, and CDate equals
    // the fixed clock.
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

    // A trailing '%' makes the field query match the name by its beginning; the telephone with
    // quotes is then found by its exact text.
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
    // Switching automatic editing off is stored in the state values as "否". While it is off,
    // typing neither starts an edit nor changes the box.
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
        // Work must be the next item after Friends, so a single Down arrow reaches it.
        ASSERT_EQ(work, group->currentIndex() + 1);
        // Either way the pick starts an edit and fills the Grp box, and the post stores it.
        way.pick(group, work);
        EXPECT_EQ(w.book().state(), contacts::ContactBook::State::Edit);
        EXPECT_EQ(w.box("Grp")->text(), "Work");
        w.Navigate(7);
        EXPECT_EQ(exec("SELECT " + q("Grp") + " FROM " + q("Users") + " WHERE " + q("User") + " = 'Smith'")
                      .toString(),
                  "Work");
        // Deleting the window lets the next way start from a freshly built one.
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
        // An insert adds a third grid row at position 2, and Jones's row keeps showing Jones,
        // whose Tele1 is column 3.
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
        // Navigate 7 posts and 8 cancels. After a post Brown is current among 3 rows; after a
        // cancel Jones is current among 2. The names are sorted because the position of the new
        // row is not checked.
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
    // Clicks on the name title sort ascending, then descending, then unsorted again, which here
    // shows the rows in the order they were inserted.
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
    // The row disappears under an edit in progress; posting shows one message, inserts nothing and
    // leaves no rows.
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
    // The first question is answered yes and the second cancelled, so nothing is deleted; yes then
    // OK deletes every contact. Four messages in total means two per call.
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
    // Navigate 5 deletes only the current contact.
    w.Navigate(5);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w.book().rows().count(), 1);
}

// Every action of a menu, its submenus flattened, in order; separators as null.
QList<QAction*> flatten(const QList<QAction*>& actions)
{
    QList<QAction*> out;
    for (QAction* a : actions) {
        // Submenus are expanded in place and separators are kept as null, so positions can be
        // compared across menus.
        if (a->menu())
            out += flatten(a->menu()->actions());
        else
            out.append(a->isSeparator() ? nullptr : a);
    }
    return out;
}

TEST_F(UserSetupTest, TheFileCommandsAreInTheMenuBarTheToolBarAndThePopupMenu)
{
    TfrmUserSetup& w = window();
    const QList<QAction*> bar = flatten(w.menuBar()->actions());
    const QList<QAction*> tools = w.toolBar()->actions();
    const QList<QAction*> popup = w.popupMenu()->actions();
    for (const char* name : {"miPrint", "miExport", "miImport", "miDeleteAll"}) {
        SCOPED_TRACE(name);
        // The same QAction object must appear in the menu bar, the tool bar and the popup menu.
        QAction* a = w.action(name);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(bar.contains(a));
        EXPECT_TRUE(tools.contains(a));
        EXPECT_TRUE(popup.contains(a));
    }
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(w.menuBar()->isVisible());
    EXPECT_TRUE(w.toolBar()->isVisible());
}

TEST_F(UserSetupTest, DeleteAllStandsLastAndApartInEveryMenu)
{
    TfrmUserSetup& w = window();
    QAction* deleteAll = w.action("miDeleteAll");
    QList<QList<QAction*>> menus = {flatten(w.popupMenu()->actions())};
    // Only the menu-bar menus holding the command are compared, plus the popup, so exactly two
    // lists are expected.
    for (QAction* top : w.menuBar()->actions())
        if (top->menu()->actions().contains(deleteAll))
            menus.append(flatten(top->menu()->actions()));
    ASSERT_EQ(menus.size(), 2);
    for (const QList<QAction*>& menu : menus) {
        ASSERT_GE(menu.size(), 2);
        EXPECT_EQ(menu.last(), deleteAll);
        // In each list the command is the last entry and the one before it is a separator.
        EXPECT_EQ(menu[menu.size() - 2], nullptr);  // a separator before it
    }
}

TEST_F(UserSetupTest, SpreadsheetCommandsNameNoProduct)
{
    TfrmUserSetup& w = window();
    // None of these commands may show the spreadsheet product's name in its text or its tooltip.
    for (const char* name : {"miStartExcel", "miWriteExcel", "miSaveExcel", "miOverwriteExcel", "miCloseExcel"}) {
        QAction* a = w.action(name);
        EXPECT_FALSE(a->text().contains("Excel", Qt::CaseInsensitive)) << name;
        EXPECT_FALSE(a->toolTip().contains("Excel", Qt::CaseInsensitive)) << name;
    }
    EXPECT_TRUE(w.action("miStartExcel")->text().contains("电子表格"));
}

TEST_F(UserSetupTest, AFilteredListSaysSoUntilShowAll)
{
    for (const char* n : {"李四", "李五", "张三"})
        addContact(QString::fromUtf8(n));
    TfrmUserSetup& w = window();
    // The filter label stays hidden until a filter is applied.
    EXPECT_FALSE(w.filterLabel()->isVisible());
    const struct {
        const char* way;
        std::function<void()> filter;
        const char* shown;
    } filters[] = {
        {"surname", [&] { w.surnameBox()->setCurrentText("李"); }, "姓氏 = 李"},
        {"field query",
         [&] {
             m_inputs.push_back("张%");
             w.FieldQuery("User", true);
         },
         "姓名 = 张%"},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.way);
        f.filter();
        EXPECT_LT(w.book().rows().count(), 3);
        EXPECT_TRUE(w.filterLabel()->isVisible());
        EXPECT_TRUE(w.filterLabel()->text().startsWith("已筛选：")) << w.filterLabel()->text().toStdString();
        EXPECT_TRUE(w.filterLabel()->text().contains(QString::fromUtf8(f.shown)))
            << w.filterLabel()->text().toStdString();
        // Showing all removes the filter, hides the label and clears the surname pick, so each way
        // starts unfiltered.
        w.action("miShowAll")->trigger();
        EXPECT_EQ(w.book().rows().count(), 3);
        EXPECT_FALSE(w.filterLabel()->isVisible());
        EXPECT_EQ(w.surnameBox()->currentText(), "");
    }
}

TEST_F(UserSetupTest, APostedContactIsReportedSavedAndLongTextsShowTheirBeginning)
{
    const QString longAddress = QString("Start ") + QString(200, 'x') + " end";
    addContact("Smith");
    exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = ?", {longAddress});
    TfrmUserSetup& w = window();
    EXPECT_EQ(w.box("Addr")->text(), longAddress);
    // A long address shows its beginning, with the cursor at 0.
    EXPECT_EQ(w.box("Addr")->cursorPosition(), 0);
    // The status bar is empty until a post reports "已保存".
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
    type("Corp", "Acme");
    w.Navigate(7);
    EXPECT_EQ(w.statusBar()->currentMessage(), "已保存");
}

TEST_F(UserSetupTest, ColumnsFitTheirContentsOnceAndKeepTheWidthsTheUserGives)
{
    addContact("Smith", "1");
    exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = ?", {QString(200, 'W')});
    TfrmUserSetup& w = window();
    QHeaderView* header = w.grid()->horizontalHeader();
    const int tele1 = 3, addr = 2;
    const int fitted = w.grid()->columnWidth(addr);
    // The long address column is fitted once, between the designed width and the cap.
    EXPECT_GT(fitted, 120);  // wider than designed for a long address
    EXPECT_LE(fitted, 300);  // but no wider than the cap
    // A width the user dragged survives every later re-read, even after the telephone grows to 40
    // characters; the address column keeps its fitted width too.
    header->resizeSection(tele1, 47);  // the user drags a border
    exec("UPDATE " + q("Users") + " SET " + q("Tele1") + " = ?", {QString(40, '9')});
    for (const char* way : {"query", "title click", "show all"}) {
        SCOPED_TRACE(way);
        if (QLatin1String(way) == QLatin1String("query"))
            w.RunQuery();
        else if (QLatin1String(way) == QLatin1String("title click"))
            w.TitleClick(0);
        else
            w.ShowAll();
        EXPECT_EQ(w.grid()->columnWidth(tele1), 47);
        EXPECT_EQ(w.grid()->columnWidth(addr), fitted);
    }
    EXPECT_EQ(w.grid()->textElideMode(), Qt::ElideRight);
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
    // Without an edit, Esc closes without asking. Yes stores the typed name, No drops it, and
    // Cancel keeps the window open with nothing stored.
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
        // The window may already be deleted once it closes, so a null pointer also counts as
        // closed.
        EXPECT_EQ(!m_window || !m_window->isVisible(), c.closed);
        EXPECT_EQ(exec("SELECT " + q("User") + " FROM " + q("Users")).toString(), c.stored);
        m_answers.clear();
        delete m_window.data();
    }
}

}  // namespace

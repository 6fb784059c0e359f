// SPDX-License-Identifier: GPL-3.0-or-later
// The call-log query window on the engine this program was built for (offscreen).
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/callquerybuilder.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"

#include <QAction>

#include <functional>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The fixture's helpers write rows directly with exec and q. Its window is created lazily and
// destroyed first in TearDown, because the window holds a reference to *m_dm.
class QueryTeleTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        DeskDataTest::TearDown();
    }

    // The RETURNING clause gives the new contact's ID on both engines.
    qint64 addContact(const QString& user, const QString& tele1)
    {
        return exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") +
                        ") VALUES (?, ?) RETURNING " + q("ID"),
                    {user, tele1})
            .toLongLong();
    }
    // The time goes through the dialect's date parameter. When userId is missing, a typed LongLong
    // null is bound, so UserID is stored as NULL.
    qint64 addCall(const QString& tele, const QString& time, const QVariant& userId = {})
    {
        return exec("INSERT INTO " + q("Logs") + " (" + q("Tele") + ", " + q("CTime") + ", " + q("UserID") +
                        ") VALUES (?, " + m_dm->dialect().dateParam("?") + ", ?) RETURNING " + q("ID"),
                    {tele, time, userId.isValid() ? userId : QVariant(QMetaType(QMetaType::LongLong))})
            .toLongLong();
    }
    int count(const char* table) { return exec("SELECT COUNT(*) FROM " + q(table)).toInt(); }

    // The window is created once per test. Later calls return it and ignore their arguments until
    // m_window is reset. The clock is fixed at 2006-12-12 09:00, so "today" and CDate are
    // predictable. Input prompts are answered through the fixture's nextInput.
    TfrmQueryTele& window(const CallQueryCondition& opening = {}, const CallQueryHooks& hooks = {})
    {
        if (!m_window) {
            m_window = std::make_unique<TfrmQueryTele>(*m_dm, hooks);
            m_window->now = [] { return QDateTime(QDate(2006, 12, 12), QTime(9, 0)); };
            m_window->inputText = [this](QString& text, const QString&, const QString&) {
                return nextInput(text);
            };
            m_window->setOpening(opening);
            m_window->show();
        }
        return *m_window;
    }
    QString shown(int row, const char* field) { return m_window->result().text(row, QLatin1String(field)); }

    std::unique_ptr<TfrmQueryTele> m_window;
};

// The view shows the newest calls first, so 888 is row 0 and Smith's call is row 2. The boxes show
// row 0.
TEST_F(QueryTeleTest, OpensOnEveryCallNewestFirstWithTheCountInTheCaption)
{
    const qint64 smith = addContact("Smith", "555");
    addCall("555", "2006-12-11 08:00:00", smith);
    addCall("777", "2006-12-12 00:00:00");
    addCall("888", "2006-12-12 23:59:59");
    TfrmQueryTele& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 3"));
    EXPECT_EQ(shown(0, "Tele"), "888");
    EXPECT_EQ(shown(2, "User"), "Smith");
    EXPECT_EQ(w.box("User")->text(), "");  // the newest call has no contact
    EXPECT_EQ(w.box("Tele")->text(), "888");

    // The day of the time box holds midnight and the last second.
    w.btnClearClick();
    // The day bounds hold both 00:00:00 and 23:59:59 on 2006-12-12, so two calls are found.
    w.box("CTime")->setText("2006-12-12");
    w.btnQueryClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 2"));

    // Nothing found: a count of 0.
    w.box("CTime")->clear();
    w.box("Tele")->setText("nobody");
    w.btnQueryClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 0"));
}

TEST_F(QueryTeleTest, TodayAndSearchesFromTheMainWindow)
{
    addCall("555", "2006-12-11 08:00:00");
    addCall("777", "2006-12-12 10:00:00");
    // The fixed clock makes today 2006-12-12, so only the 777 call matches. Resetting the window
    // is needed because window() ignores a new opening once the window exists.
    EXPECT_EQ(window(CallQueryCondition::today()).windowTitle(), QStringLiteral("共有来电: 1"));
    m_window.reset();
    EXPECT_EQ(window(CallQueryCondition::contains("Tele", "55")).windowTitle(),
              QStringLiteral("共有来电: 1"));
}

TEST_F(QueryTeleTest, QuotesAndWildcardsInBoxesAreFoundLiterally)
{
    const qint64 obrien = addContact("O'Brien", "1");
    const qint64 under = addContact("A_B", "2");
    addContact("AxB", "3");
    addCall("1", "2006-12-12 10:00:00", obrien);
    addCall("2", "2006-12-12 11:00:00", under);
    // The ID 3 assumes the third contact in the fresh database received ID 3.
    addCall("3", "2006-12-12 12:00:00", 3);
    TfrmQueryTele& w = window();
    const struct {
        const char* text;
        int found;
    } cases[] = {{"O'Brien", 1}, {"O'%", 1}, {"A_B", 1}, {"A%B", 2}, {"x' OR '1'='1", 0}, {"%", 3}};
    for (const auto& c : cases) {
        w.btnClearClick();
        w.box("User")->setText(QString::fromUtf8(c.text));
        w.btnQueryClick();
        EXPECT_EQ(w.result().count(), c.found) << c.text;
    }
    EXPECT_TRUE(m_messages.isEmpty());
    // A single-field query from a label goes through the same condition.
    m_inputs.push_back("O'Brien");
    // The label query takes its text from the next answer queued in m_inputs.
    w.BoxQuery(1, true);
    EXPECT_EQ(w.result().count(), 1);
    EXPECT_EQ(w.box("User")->text(), "O'Brien");
}

TEST_F(QueryTeleTest, ATimeThatDoesNotParseRunsNoStatement)
{
    addCall("1", "2006-12-12 10:00:00");
    TfrmQueryTele& w = window();
    w.box("CTime")->setText("2006-12-12 2x:00");
    w.btnQueryClick();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("2006-12-12 2x:00"));
    // The caption still shows the opening count of 1, which shows that no query ran after the
    // error message.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 1"));
}

// The calls are stored as 2, 1, 3. The first click sorts ascending ("123"), the second descending
// ("321"), and the third returns to the storage order ("213") with state 2.
TEST_F(QueryTeleTest, TitleClicksCycleTheSortInTheDatabase)
{
    addCall("2", "2006-12-12 10:00:00");
    addCall("1", "2006-12-12 11:00:00");
    addCall("3", "2006-12-12 09:00:00");
    TfrmQueryTele& w = window();
    const int teleColumn = 1;
    w.TitleClick(teleColumn);
    EXPECT_EQ(shown(0, "Tele") + shown(1, "Tele") + shown(2, "Tele"), "123");
    w.TitleClick(teleColumn);
    EXPECT_EQ(shown(0, "Tele") + shown(1, "Tele") + shown(2, "Tele"), "321");
    w.TitleClick(teleColumn);  // unsorted: in the order the calls were stored
    EXPECT_EQ(shown(0, "Tele") + shown(1, "Tele") + shown(2, "Tele"), "213");
    EXPECT_EQ(w.sort().state, 2);
}

TEST_F(QueryTeleTest, ColumnsFitTheirContentsOnceAndKeepTheWidthsTheUserGives)
{
    const qint64 smith = addContact("Smith", "555");
    exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = ?", {QString(200, 'W')});
    addCall("555", "2006-12-11 08:00:00", smith);
    TfrmQueryTele& w = window();
    const int tele = 1, addr = 4;
    const int fitted = w.grid()->columnWidth(addr);
    // 200 characters are fitted to a width between 120 and 300. A later query must keep both the
    // fitted width and the width the user set.
    EXPECT_GT(fitted, 120);
    EXPECT_LE(fitted, 300);
    w.grid()->horizontalHeader()->resizeSection(tele, 33);
    addCall(QString(20, '9'), "2006-12-12 08:00:00");
    w.TitleClick(tele);
    EXPECT_EQ(w.grid()->columnWidth(tele), 33);
    EXPECT_EQ(w.grid()->columnWidth(addr), fitted);
}

TEST_F(QueryTeleTest, SaveInsertsTheCallerThenUpdatesTheSameContact)
{
    addCall("13900000000", "2006-12-12 10:00:00");
    const qint64 second = addCall("555", "2006-12-12 11:00:00");
    TfrmQueryTele& w = window();
    // Row 1 is the older call, so the save must use the current row, not row 0.
    w.setCurrentRow(1);  // the older call, not the first row
    ASSERT_EQ(w.box("Tele")->text(), "13900000000");
    w.box("User")->setText("Li's shop");
    w.btnSaveClick();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(count("Users"), 1);
    EXPECT_EQ(exec("SELECT " + q("Tele1") + " FROM " + q("Users")).toString(), "13900000000");
    EXPECT_EQ(exec("SELECT " + q("User") + " FROM " + q("Users")).toString(), "Li's shop");
    // CDate is the window's fixed clock, not the time of the call.
    EXPECT_EQ(exec("SELECT " + q("CDate") + " FROM " + q("Users")).toDateTime(),
              QDateTime(QDate(2006, 12, 12), QTime(9, 0)));
    // The same call is current again, now joined with its contact.
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(w.box("User")->text(), "Li's shop");
    EXPECT_FALSE(w.result().value(1, "UID").isNull());

    // A second save changes that contact; a filled Tele1 is kept.
    w.box("Tele1")->setText("010-1");
    w.box("Corp")->setText("x' OR '1'='1");
    w.btnSaveClick();
    EXPECT_EQ(count("Users"), 1);
    EXPECT_EQ(exec("SELECT " + q("Corp") + " FROM " + q("Users")).toString(), "x' OR '1'='1");
    EXPECT_EQ(exec("SELECT " + q("Tele1") + " FROM " + q("Users")).toString(), "010-1");
    EXPECT_EQ(w.currentRow(), 1);

    // A new caller with Tele1 typed in: the call's number is not copied over it.
    w.setCurrentRow(0);
    ASSERT_EQ(w.result().value(0, "ID").toLongLong(), second);
    w.box("Tele1")->setText("999");
    w.btnSaveClick();
    EXPECT_EQ(count("Users"), 2);
    EXPECT_EQ(w.currentRow(), 0);
    EXPECT_EQ(w.box("Tele1")->text(), "999");
}

TEST_F(QueryTeleTest, SaveOverAContactDeletedMeanwhileSaysSo)
{
    const qint64 smith = addContact("Smith", "555");
    addCall("555", "2006-12-12 10:00:00", smith);
    TfrmQueryTele& w = window();
    // The window still holds the contact's UID, so the save runs an update that matches 0 rows and
    // is reported with one message.
    exec("DELETE FROM " + q("Users"));  // another desk
    w.btnSaveClick();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(count("Users"), 0);
}

TEST_F(QueryTeleTest, DeletesTheCurrentCallAndAfterOneQuestionEveryShownCall)
{
    // The calls are at 10:00 to 14:00. The three 555 calls come first, so the newest call, at row
    // 0, is the 777 call at 14:00.
    for (int i = 0; i < 5; ++i)
        addCall(i < 3 ? "555" : "777", QStringLiteral("2006-12-12 1%1:00:00").arg(i));
    TfrmQueryTele& w = window();
    w.DeleteCurrentClick();
    EXPECT_EQ(count("Logs"), 4);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 4"));

    w.btnClearClick();
    w.box("Tele")->setText("555");
    w.btnQueryClick();
    // The first question is answered no: one message, nothing deleted. The second is answered yes.
    // The messages are then two questions and the count, and only the 777 call at 13:00 remains.
    m_answers.push_back(IDNO);
    w.DeleteShownClick();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(count("Logs"), 4);
    w.DeleteShownClick();  // answered yes, then told how many went
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_EQ(m_messages[2], QStringLiteral("已删除来电记录: 3"));
    EXPECT_EQ(count("Logs"), 1);  // only the calls shown
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 0"));
}

TEST_F(QueryTeleTest, DeletingEveryShownCallLeavesCallsThatCameInSince)
{
    const struct {
        const char* name;
        const char* tele;  // the query box; empty: every call is shown
        // The call that arrives later has an older time but a higher ID, so the ID bound keeps it,
        // even when the query shows every call.
        int left;          // the call that came in, and the 777 call when the query holds it out
    } cases[] = {{"a query", "555", 2}, {"every call", "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM " + q("Logs"));
        m_messages.clear();
        for (int i = 0; i < 3; ++i)
            addCall(i < 2 ? "555" : "777", QStringLiteral("2006-12-12 1%1:00:00").arg(i));
        TfrmQueryTele& w = window();
        w.btnClearClick();
        w.box("Tele")->setText(QString::fromLatin1(c.tele));
        w.btnQueryClick();
        const int shown = w.result().count();
        // Another desk logs a call this window never showed; its time is older, only its ID is newer.
        addCall("555", "2006-12-12 09:00:00");
        w.DeleteShownClick();
        EXPECT_EQ(count("Logs"), c.left);
        ASSERT_EQ(m_messages.size(), 2);
        EXPECT_EQ(m_messages[1].toStdString(), QStringLiteral("已删除来电记录: %1").arg(shown).toStdString());
        // The late call, found by its 09:00 time, must still exist after the delete.
        EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("Logs") + " WHERE " + q("CTime") + " = " +
                           m_dm->dialect().dateParam("?"),
                       {"2006-12-12 09:00:00"})
                      .toInt(),
                  1);
        m_window.reset();
    }
}

// With more than nine text boxes filled, placeholders such as :v1 and :v10 both occur. The report
// must still show each field with its own value, as typed.
TEST_F(QueryTeleTest, TheReportsConditionNamesEveryFilledBoxWithItsOwnValue)
{
    m_dm->WriteSettingInt("BillPrintWay", 1);
    QString printed;
    CallQueryHooks hooks;
    hooks.printReport = [&printed](QWidget*, const QString& condition, bool) { printed = condition; };

    // Every text box filled: more than nine values, whose names share their first digits.
    TfrmQueryTele& w = window({}, hooks);
    QStringList expected;
    int n = 0;
    for (const calllog::QueryField& f : calllog::queryFields()) {
        const QString field = QLatin1String(f.field);
        if (field == "CTime")
            continue;
        const QString value = QStringLiteral("x%1").arg(++n);
        w.box(field)->setText(value);
        expected << field + " Like '" + value + "'";
    }
    ASSERT_GE(n, 10);
    w.btnQueryClick();
    w.action("miPrint")->trigger();
    EXPECT_EQ(printed, "'Where " + expected.join(" and ") + "'");

    // A day and a name as typed; the window opened for today and for a search from the main window.
    w.btnClearClick();
    w.box("CTime")->setText("2006-12-12");
    w.box("User")->setText("O'B%");
    w.btnQueryClick();
    w.action("miDesign")->trigger();
    EXPECT_EQ(printed, "'Where CTime>='2006-12-12 00:00:00' and CTime<'2006-12-13 00:00:00' and "
                       "User Like 'O'B%''");
    m_window.reset();
    // The opening conditions reach the report through openingText: today's bounds from the fixed
    // clock, and the search text wrapped in %.
    window(CallQueryCondition::today(), hooks).action("miPrint")->trigger();
    EXPECT_EQ(printed, "'Where CTime>='2006-12-12 00:00:00' and CTime<'2006-12-13 00:00:00''");
    m_window.reset();
    window(CallQueryCondition::contains("Tele", "55"), hooks).action("miPrint")->trigger();
    EXPECT_EQ(printed, "'Where Tele Like '%55%''");
}

TEST_F(QueryTeleTest, RowsBeyondTheFirstPageAreFetchedWhenAsked)
{
    QSqlDatabase db = m_dm->database();
    // The 250 inserts run in one transaction, so the set-up is a single commit.
    db.transaction();
    for (int i = 0; i < 250; ++i)
        addCall(QString::number(1000 + i),
                SqlDialect::dateText(QDateTime(QDate(2006, 1, 1), QTime(0, 0)).addSecs(i * 60)));
    db.commit();
    TfrmQueryTele& w = window();
    EXPECT_EQ(w.result().count(), 250);
    EXPECT_EQ(shown(0, "Tele"), "1249");
    EXPECT_EQ(shown(249, "Tele"), "1000");
    // Rows beyond the first page (250 calls, newest first) are reached by count, by row and by
    // locating an ID, and moving to the last row fills the boxes.
    EXPECT_EQ(w.result().locate(w.result().value(180, "ID")), 180);
    w.setCurrentRow(249);
    EXPECT_EQ(w.box("Tele")->text(), "1000");
}

TEST_F(QueryTeleTest, PrintEntriesFollowTheTicketWay)
{
    m_dm->WriteSettingInt("BillPrintWay", 1);
    TfrmQueryTele& w = window();
    // With BillPrintWay 1, the single-ticket entry is hidden, and the report entry is visible but
    // disabled because no report hook is given.
    EXPECT_FALSE(w.action("miPrintCurrent")->isVisible());
    EXPECT_TRUE(w.action("miPrint")->isVisible());
    EXPECT_FALSE(w.action("miPrint")->isEnabled());  // no report feature installed
}


TEST_F(QueryTeleTest, EnterMovesToTheNextBoxAndCtrlEnterRunsTheQuery)
{
    const auto press = [](QWidget* box, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, modifiers, QStringLiteral("\r"));
        QCoreApplication::sendEvent(box, &key);
    };
    addCall("1", "2006-12-12 10:00:00");
    addCall("2", "2006-12-12 11:00:00");
    TfrmQueryTele& w = window();
    QLineEdit* tele = w.box("Tele");
    tele->setText("2");
    // A plain Enter only moves focus and both rows stay; Ctrl+Enter runs the query on the typed
    // "2".
    press(tele, Qt::NoModifier);
    EXPECT_EQ(w.result().count(), 2);
    press(tele, Qt::ControlModifier);
    ASSERT_EQ(w.result().count(), 1);
    EXPECT_EQ(shown(0, "Tele"), "2");
}

}  // namespace

namespace {

TEST_F(QueryTeleTest, OtherDesksWritesAreReadAgainOnTheSameCallWithTheBoxesAsTyped)
{
    std::function<void()> refresh;
    CallQueryHooks hooks;
    // The opened hook hands over the window's refresh function, which the test calls as if another
    // desk had written.
    hooks.opened = [&](QWidget*, const std::function<void()>& r) { refresh = r; };
    addCall("555", "2006-12-11 08:00:00");
    const qint64 picked = addCall("777", "2006-12-12 00:00:00");
    TfrmQueryTele& w = window({}, hooks);
    ASSERT_TRUE(refresh);
    w.setCurrentRow(0);  // newest first
    ASSERT_EQ(shown(w.currentRow(), "ID"), QString::number(picked));
    w.box("User")->setText(QStringLiteral("typed"));

    addCall("999", "2006-12-12 10:00:00");  // another desk's call, newest: above the picked one
    refresh();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("共有来电: 3"));
    // After the refresh, the new call sits above the picked one, so the same call is now at row 1,
    // and the typed box keeps its text.
    EXPECT_EQ(shown(w.currentRow(), "ID"), QString::number(picked));
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(w.box("User")->text(), QStringLiteral("typed"));
}

}  // namespace

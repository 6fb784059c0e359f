// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through its actions and window messages, on the engine this program was
// built for.
#include "common/frmmsgbox.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/app/tabcontrol.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/dbnavigator.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"
#include "ui_frmveskmain.h"

#include <QCheckBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public DeskDataTest {
protected:
    // The window is destroyed before the base teardown runs, since it was built on *m_dm.
    void TearDown() override
    {
        m_window.reset();
        DeskDataTest::TearDown();
    }

    // Builds and shows the window on first use only. Hooks passed on a later call are ignored, so
    // a test needing its own hooks must call this first.
    TfrmVeskMain& window(VeskMainHooks hooks = {})
    {
        if (!m_window) {
            m_window = std::make_unique<TfrmVeskMain>(*m_dm, std::move(hooks));
            // Each countdown question is logged as text and seconds, e.g. "内容已改变，是否保存？ / 10", and
            // answered with the result the window passes in.
            m_window->countdownBox = [this](const QString&, const QString& text, int seconds, int result) {
                m_questions << text + QStringLiteral(" / ") + QString::number(seconds);
                return result;  // nobody answers: the time runs out
            };
            // Input boxes are answered by nextInput, which the tests feed through m_inputs.
            m_window->inputText = [this](QString& text, const QString&, const QString&) {
                return nextInput(text);
            };
            // Sounds and opened links are recorded rather than played or opened, and the window
            // always counts as active.
            m_window->playSound = [this](const QString& path) { m_sounds << path; };
            m_window->isActiveForm = [] { return true; };
            m_window->openUrl = [this](const QUrl& url) { m_opened << url.toString(); };
            m_window->show();
        }
        return *m_window;
    }
    Ui::frmVeskMain& ui() { return *window().ui; }

    // Runs one statement and returns the first column of the first row as text. A failing
    // statement or an empty result gives an empty string.
    QString scalar(const QString& statement)
    {
        QSqlQuery q(m_dm->database());
        if (!q.exec(statement) || !q.next())
            return {};
        return RecordSet::textOf(q.value(0));
    }
    // The User column goes through the dialect's quoting in every statement here.
    QString user() const { return m_dm->dialect().quote(QStringLiteral("User")); }
    void addContact(const QString& name, const QString& tele1, const QString& tele3 = QString())
    {
        // A null tele3 is stored as NULL rather than as an empty string.
        exec(QStringLiteral("INSERT INTO Users (%1, Tele1, Tele3) VALUES (?, ?, ?)").arg(user()),
             {name, tele1, tele3.isNull() ? QVariant() : QVariant(tele3)});
    }
    int count(const char* table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }
    // Every call falls on 2026-12-12 at 09:minute:00, so the minute orders the calls made in one
    // test.
    void call(const QString& number, int minute = 0)
    {
        window().HandleIncomingCall(number, QDateTime(QDate(2026, 12, 12), QTime(9, minute, 0)));
    }
    void run(QAction* action) { window().runAction(action); }
    // Typing as an input method commits Chinese text.
    static void type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QInputMethodEvent event;
        event.setCommitString(text);
        // The event is sent directly, so the text is in the field when this returns.
        QCoreApplication::sendEvent(edit, &event);
    }
    QString current() { return window().records().currentCallId; }
    QStringList listIds()
    {
        // Reads the ID column of each row of the call list's record set, in list order.
        RecordSet& list = window().records().teleLogs();
        QStringList ids;
        for (int r = 0; r < list.recordCount(); ++r)
            ids << RecordSet::textOf(list.value(r, list.fieldIndex(QStringLiteral("ID"))));
        return ids;
    }

    // Runs while a message box of the program is open (its own event loop would run meanwhile).
    void recordMessage(const QString& title, const QString& text, int flags) override
    {
        DeskDataTest::recordMessage(title, text, flags);
        // The hook is moved out and cleared before it runs. A message box opened inside it
        // therefore does not run it a second time.
        if (m_whileAsking) {
            auto once = std::move(m_whileAsking);
            m_whileAsking = {};
            once();
        }
    }
    QString noteOf(const QString& id) { return scalar(QStringLiteral("SELECT Note FROM Logs WHERE ID = ") + id); }
    // The Note column of the call list's row of the call.
    QString listedNote(const QString& id)
    {
        QAbstractItemModel* model = ui().DBGrid1->model();
        const QStringList ids = listIds();
        // Column 3 of the call grid is read as the Note column. A call missing from the list gives
        // "<not listed>".
        const int row = int(ids.indexOf(id));
        return row < 0 ? QStringLiteral("<not listed>") : model->index(row, 3).data().toString();
    }

    std::unique_ptr<TfrmVeskMain> m_window;
    QStringList m_questions, m_sounds, m_opened;
    std::function<void()> m_whileAsking;
};

TEST_F(MainWindowTest, AKnownCallerIsShownLoggedListedAndHeard)
{
    addContact(QStringLiteral("张三"), QStringLiteral("010-88886666"));
    // An empty notify.wav in the program folder is enough for a call to play a sound. It is
    // removed at the end so that other tests stay silent.
    QFile wav(QString::fromStdString(testenv::appDir()) + QStringLiteral("/notify.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    // Hidden first, to show that a call brings the window back.
    window().hide();

    call(QStringLiteral("88886666"));

    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("88886666"));
    EXPECT_EQ(ui().DBEdit1->text(), QStringLiteral("张三"));
    EXPECT_EQ(ui().DBEdit9->text(), QStringLiteral("010-88886666"));
    EXPECT_EQ(count("Logs"), 1);
    const QString id = scalar(QStringLiteral("SELECT MAX(ID) FROM Logs"));
    EXPECT_EQ(current(), id);
    // Status panel 4 holds the call's ID and panel 5 the new-call message.
    EXPECT_EQ(window().StatusBar1->text(4), id);
    EXPECT_EQ(window().StatusBar1->text(5), QStringLiteral("新来电: 88886666"));
    EXPECT_EQ(listIds(), QStringList{id});
    EXPECT_TRUE(ui().Memo1->toPlainText().startsWith(QStringLiteral("2026-12-12 09:00:00")));
    EXPECT_EQ(m_sounds.size(), 1);
    // Filling the fields from the call does not count as a change.
    EXPECT_FALSE(window().changed());
    wav.remove();
}

TEST_F(MainWindowTest, TheLogKeepsItsNewestLinesOnTopAndDropsTheOldest)
{
    QPlainTextEdit& memo = *ui().Memo1;
    window().addLogLine(QString());  // an empty first line leaves the log empty
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    for (int i = 0; i < 5010; ++i)
        window().addLogLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(memo.blockCount(), 5000);
    EXPECT_EQ(memo.document()->firstBlock().text(), QStringLiteral("line 5009"));
    EXPECT_EQ(memo.document()->lastBlock().text(), QStringLiteral("line 10"));

    // A flood of long lines: the log stays at its size. No clock here: a loaded machine must not
    // fail this test; the ctest time limit still ends a log that grows slower with its length.
    const QString garbage(400, u'x');
    // 20000 lines of 400 characters must still leave exactly 5000 blocks, with the newest on top.
    for (int logged = 0; logged < 20000; ++logged)
        window().addLogLine(garbage);
    EXPECT_EQ(memo.blockCount(), 5000);
    EXPECT_EQ(memo.document()->firstBlock().text(), garbage);
}

TEST_F(MainWindowTest, ANumberInTwoContactsListsBothAndShowsTheFirst)
{
    addContact(QStringLiteral("李四"), QStringLiteral("62001234"));
    // The caller's number is the tail of Smith Trading's third phone, so both contacts match.
    addContact(QStringLiteral("Smith Trading"), QStringLiteral("13800000000"),
               QStringLiteral("0755-62001234"));
    call(QStringLiteral("62001234"));
    // Both matches are listed in the contact grid, and the contact added first fills the fields.
    EXPECT_EQ(window().records().users().recordCount(), 2);
    EXPECT_EQ(ui().DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(ui().DBEdit1->text(), QStringLiteral("李四"));
    EXPECT_TRUE(m_sounds.isEmpty()) << "no notify.wav: silent";
}

TEST_F(MainWindowTest, AnUnknownNumberPreparesANewContactAndAnEmptyNameSavesOnlyTheFeedback)
{
    call(QStringLiteral("13911112222"));
    // An unknown number opens a new contact in insert state, with the number filled in and the
    // name empty.
    EXPECT_EQ(window().records().users().state(), RecordSet::State::Insert);
    EXPECT_EQ(ui().DBEdit9->text(), QStringLiteral("13911112222"));
    EXPECT_EQ(ui().DBEdit1->text(), QString());

    ui().Memo2->setPlainText(QStringLiteral("wants a brochure"));
    // Typed feedback marks the window changed, which makes the next call ask before it moves on.
    EXPECT_TRUE(window().changed());
    const QString first = current();
    call(QStringLiteral("13911113333"), 1);  // the save question times out: OK

    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_EQ(m_questions[0], QStringLiteral("内容已改变，是否保存？ / 10"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Note FROM Logs WHERE ID = ") + first),
              QStringLiteral("wants a brochure"));
    // The new contact had no name, so only the call's note was written.
    EXPECT_EQ(count("Users"), 0);
}

TEST_F(MainWindowTest, TheTimedOutQuestionSavesANewContactAndLinksTheCallOnTheNextSave)
{
    call(QStringLiteral("13911112222"));
    // The typed name is kept: the question at the next call stores the contact with the caller's
    // number.
    type(ui().DBEdit1, QStringLiteral("王五"));
    EXPECT_TRUE(window().changed());
    call(QStringLiteral("88880000"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Users").arg(user())), QStringLiteral("王五"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Tele1 FROM Users")), QStringLiteral("13911112222"));

    // The contact is shown when its call is displayed again; saving links the call to it.
    run(ui().AFirst);
    EXPECT_EQ(ui().DBEdit1->text(), QStringLiteral("王五"));
    run(ui().ASave);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserID FROM Logs WHERE ID = ") + current()),
              scalar(QStringLiteral("SELECT ID FROM Users")));
}

TEST_F(MainWindowTest, SavingANewContactOfAnExistingNameAsksAndNoShowsTheExistingOne)
{
    addContact(QStringLiteral("张三"), QStringLiteral("111"));
    call(QStringLiteral("13911112222"));
    type(ui().DBEdit1, QStringLiteral("张三"));
    // No to the same-name question stores nothing and shows the existing 张三 with Tele1 111.
    m_answers = {IDNO};
    run(ui().ASave);
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("\"张三\" 用户已经存在")));
    EXPECT_EQ(count("Users"), 1);
    EXPECT_EQ(ui().DBEdit9->text(), QStringLiteral("111"));

    call(QStringLiteral("13911112222"), 1);
    type(ui().DBEdit1, QStringLiteral("张三"));
    // Yes stores a second contact of the same name with the new number and leaves nothing unsaved.
    m_answers = {IDYES};
    run(ui().ASave);
    EXPECT_EQ(count("Users"), 2);
    EXPECT_EQ(ui().DBEdit9->text(), QStringLiteral("13911112222"));
    EXPECT_FALSE(window().changed());
}

TEST_F(MainWindowTest, MovesStopAtBothEnds)
{
    // Three calls, 1000, 1001 and 1002, at minutes 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        call(QStringLiteral("100%1").arg(i), i);
    const QString first = scalar(QStringLiteral("SELECT MIN(ID) FROM Logs"));
    const QString last = scalar(QStringLiteral("SELECT MAX(ID) FROM Logs"));

    run(ui().AFirst);
    EXPECT_EQ(current(), first);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("1000"));
    // Prior on the first call and Next on the last leave the current call where it was.
    run(ui().APrior);
    EXPECT_EQ(current(), first);
    run(ui().ANext);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("1001"));
    run(ui().ALast);
    EXPECT_EQ(current(), last);
    run(ui().ANext);
    EXPECT_EQ(current(), last);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("1002"));
    // Tab 0 keeps its rows and puts the cursor on the call on display.
    EXPECT_EQ(RecordSet::textOf(window().records().teleLogs().fieldByName(QStringLiteral("ID"))), last);
}

TEST_F(MainWindowTest, DeletingMovesOnAndDeletingTheOnlyCallLeavesNothingCurrent)
{
    call(QStringLiteral("2001"));
    call(QStringLiteral("2002"), 1);
    run(ui().AFirst);
    // No keeps the call. The next delete, with the answers used up, goes through.
    m_answers = {IDNO};
    run(ui().ADelete);
    EXPECT_EQ(count("Logs"), 2);

    run(ui().ADelete);  // answered Yes
    EXPECT_EQ(count("Logs"), 1);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("2002"));

    // Deleting the last call leaves no current call, closes both record sets and clears the number
    // panel.
    run(ui().ADelete);
    EXPECT_EQ(count("Logs"), 0);
    EXPECT_TRUE(current().isEmpty());
    EXPECT_FALSE(window().records().users().isOpen());
    EXPECT_FALSE(window().records().teleLogs().isOpen());
    EXPECT_EQ(ui().Panel1->text(), QString());
}

TEST_F(MainWindowTest, TheHandledMarkFromTheCheckBoxAndFromTheGrid)
{
    call(QStringLiteral("3001"));
    call(QStringLiteral("3002"), 1);
    const QString newest = current();
    // The check box marks the call on display, which is the newest.
    ui().cbDone->click();
    // Postgres stores Done as a boolean; the other engines store 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Done = ") +
                     (kTestEngine == SqlEngine::Postgres ? "true" : "1")),
              QStringLiteral("1"));
    // Handled calls leave the latest-calls list.
    EXPECT_EQ(listIds().size(), 1);
    EXPECT_FALSE(listIds().contains(newest));

    // A click on the grid's check-box cell marks the row.
    const QModelIndex cell = ui().DBGrid1->model()->index(0, 0);
    // The remaining row is clicked in its check-box cell. The row is marked, not deleted, so both
    // calls stay in Logs.
    QTest::mouseClick(ui().DBGrid1->viewport(), Qt::LeftButton, {}, ui().DBGrid1->visualRect(cell).center());
    EXPECT_EQ(count("Logs"), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Done = ") +
                     (kTestEngine == SqlEngine::Postgres ? "true" : "1")),
              QStringLiteral("2"));
    EXPECT_TRUE(ui().cbDone->isChecked()) << "the row on display follows the grid";
}

TEST_F(MainWindowTest, TheCustomerTabListsTheNumbersCallsAndTheContactsCalls)
{
    addContact(QStringLiteral("赵六"), QStringLiteral("66660001"), QStringLiteral("66660002"));
    call(QStringLiteral("66660001"));
    // Saving while the contact is shown links the first call to 赵六.
    run(ui().ASave);  // links the call to 赵六
    call(QStringLiteral("77770000"), 1);
    call(QStringLiteral("66660002"), 2);
    const QString third = current();
    // Tab 1 lists the calls of the number on display and the calls linked to its contact, newest
    // first. Tab 0 lists all three again.
    window().ui->TabControl1->setCurrentIndex(1);
    // Calls of 66660002, and the first call (linked to 赵六), not the stranger's.
    EXPECT_EQ(listIds().size(), 2);
    EXPECT_EQ(listIds().first(), third);
    EXPECT_EQ(current(), third);

    window().ui->TabControl1->setCurrentIndex(0);
    EXPECT_EQ(listIds().size(), 3);
}

TEST_F(MainWindowTest, WithCallsNotKeptTheListShowsTheNewestStoredCall)
{
    call(QStringLiteral("4001"));
    const QString stored = current();
    // With logging off, the second call changes nothing shown: the current call and the number
    // panel stay on the stored 4001.
    m_dm->SaveTeleLogs = false;
    call(QStringLiteral("4002"), 1);
    EXPECT_EQ(count("Logs"), 1);
    EXPECT_EQ(current(), stored);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("4001"));
}

TEST_F(MainWindowTest, ALongNumberShrinksItsTypeAndAChosenSizeStaysForTheNextCalls)
{
    call(QStringLiteral("88886666"));
    // 43 pixels is the size for a number that fits. The 40-digit number gets less, and the next
    // short number gets 43 back.
    EXPECT_EQ(ui().Panel1->font().pixelSize(), 43);
    call(QString(40, u'9'));
    EXPECT_LT(ui().Panel1->font().pixelSize(), 43) << "a long number fits its room";
    call(QStringLiteral("88886666"));
    EXPECT_EQ(ui().Panel1->font().pixelSize(), 43);

    // The user chooses another size (the font chord, a restored layout): later calls keep it.
    QFont chosen = ui().Panel1->font();
    // A size set from outside is kept as it is, even for numbers that would fit at 43.
    chosen.setPixelSize(30);
    ui().Panel1->setFont(chosen);
    call(QStringLiteral("1234"));
    EXPECT_EQ(ui().Panel1->font().pixelSize(), 30);
    call(QStringLiteral("5678"));
    EXPECT_EQ(ui().Panel1->font().pixelSize(), 30);
}

TEST_F(MainWindowTest, CallerNumbersAreSearchedLiterally)
{
    addContact(QStringLiteral("Wildcard"), QStringLiteral("12345"));
    const QString fortyDigits(40, u'9');
    // Under LIKE, % and _2345 would match the contact 12345. Insert state for each of them shows
    // the numbers were compared as plain text.
    for (const QString& number :
         {QStringLiteral("%"), QStringLiteral("1'; DROP TABLE Users; --"), QStringLiteral("_2345"),
          QStringLiteral("#31#"), fortyDigits, QStringLiteral("电话一二三")}) {
        SCOPED_TRACE(number.toStdString());
        call(number);
        EXPECT_EQ(ui().Panel1->text(), number);
        EXPECT_EQ(window().records().users().state(), RecordSet::State::Insert) << "nobody matches";
        // Each number is stored unchanged, and Users still has its one row at the end.
        EXPECT_EQ(scalar(QStringLiteral("SELECT Tele FROM Logs WHERE ID = ") + current()), number);
    }
    EXPECT_EQ(count("Users"), 1);
}

TEST_F(MainWindowTest, LocateByIdRefusesTextThatIsNoNumberAndMovesNothing)
{
    call(QStringLiteral("5001"));
    call(QStringLiteral("5002"), 1);
    const QString before = current();
    // A non-number is reported with the typed text in the message, and the current call does not
    // move.
    m_inputs = {QStringLiteral("abc")};
    run(ui().ALocateLogsByID);
    EXPECT_EQ(current(), before);
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("abc")));

    const QString first = scalar(QStringLiteral("SELECT MIN(ID) FROM Logs"));
    // The smallest ID leads to the first call, 5001.
    m_inputs = {first};
    run(ui().ALocateLogsByID);
    EXPECT_EQ(current(), first);
    EXPECT_EQ(ui().Panel1->text(), QStringLiteral("5001"));
}

TEST_F(MainWindowTest, TheHideCountdownFadesTheWindowAndHidesIt)
{
    // With 12 seconds the list has 13 entries: two at 255, ten steps of 20 from 235 down to 55,
    // and a last 55 from the tick that puts the window away.
    m_dm->ShowTeleNoSeconds = 12;
    window().FormActivate();
    EXPECT_EQ(window().countdown(), 12);
    QList<int> alphas;
    // Into the tray, or down to the task bar where the desktop has no tray.
    const auto gone = [this] { return !window().isVisible() || window().isMinimized(); };
    // The cap of 20 ticks ends the loop if the window never goes.
    while (!gone() && alphas.size() < 20) {
        window().Timer1Timer();
        alphas << window().alphaValue();
    }
    // Opaque until fewer than ten seconds remain, then 20 less each second, hidden below zero.
    EXPECT_EQ(alphas, (QList<int>{255, 255, 235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 55}));
    EXPECT_TRUE(gone());
}

TEST_F(MainWindowTest, TheCountdownWaitsForUnsavedChangesAndForAnotherActiveWindow)
{
    m_dm->ShowTeleNoSeconds = 5;
    window().FormActivate();
    // While another window is active, the tick does not count down.
    window().isActiveForm = [] { return false; };
    window().Timer1Timer();
    EXPECT_EQ(window().countdown(), 5);
    window().isActiveForm = [] { return true; };
    // Unsaved typed text holds the countdown as well.
    ui().Memo3->setPlainText(QStringLiteral("call back tomorrow"));
    window().Timer1Timer();
    EXPECT_EQ(window().countdown(), 5);
}

TEST_F(MainWindowTest, WindowMessagesOfTheBoxModeOnly)
{
    window();
    window().WindowMessage(32);  // a network code from outside: no call comes with it
    EXPECT_EQ(count("Logs"), 0);
    // This code writes its text into status panel 0.
    window().WindowMessage(103);
    EXPECT_EQ(window().StatusBar1->text(0), QStringLiteral("通讯端口已关闭"));
}

TEST_F(MainWindowTest, TheStatusBarFitsTheWindowItIsIn)
{
    // The message panel follows the bar's width; it must not make the bar, and so the window, wider.
    for (const int width : {1000, 900, 1200}) {
        // Widths are tried growing and shrinking. Each is checked after events settle, and the
        // window must keep exactly the width asked for.
        window().resize(width, 600);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(window().width(), width);
        EXPECT_LE(window().StatusBar1->minimumSizeHint().width(), window().StatusBar1->QWidget::width());
        // More than 200 pixels keeps the message panel usable at every width.
        EXPECT_GT(window().StatusBar1->width(5), 200);  // the messages still have room
    }
}

TEST_F(MainWindowTest, TheContextMenuOffersDialOpenAndQueryByTheValue)
{
    CallQueryCondition asked;
    VeskMainHooks hooks;
    hooks.openCallQuery = [&asked](QWidget*, const CallQueryCondition& c) { asked = c; };
    window(std::move(hooks));
    addContact(QStringLiteral("Web Shop"), QStringLiteral("123"), QStringLiteral("0755-1234"));
    call(QStringLiteral("0755-1234"));
    // Each case gives, for one field, whether the dial and open items show. The query item shows
    // for all four.
    struct Case {
        QWidget* control;
        bool dial, open;
    };
    ui().DBEdit7->setText(QStringLiteral("see https://shop.example"));
    ui().DBEdit6->setText(QStringLiteral("info@shop.example"));
    for (const Case& c : {Case{ui().DBEdit9, false, false}, Case{ui().DBEdit11, true, false},
                          Case{ui().DBEdit7, false, true}, Case{ui().DBEdit6, false, true}}) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        // The signal is emitted directly, as a right click would. The menu is hidden at once so
        // the next field starts with it closed.
        QMetaObject::invokeMethod(c.control, "customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        window().PopupMenu1->hide();
        EXPECT_EQ(window().miDialTele->isVisible(), c.dial);
        EXPECT_EQ(window().miOpen->isVisible(), c.open);
        EXPECT_TRUE(window().miQuery->isVisible());
    }
    window().miOpen->trigger();  // the last menu was opened on the mail field
    // The mail field's text is opened as a mailto: link.
    EXPECT_EQ(m_opened.last(), QStringLiteral("mailto:info@shop.example"));
    window().miQuery->trigger();
    // Query opens the call query with a FieldContains condition on Mail and the field's text.
    EXPECT_EQ(asked.kind, CallQueryCondition::Kind::FieldContains);
    EXPECT_EQ(asked.field, QStringLiteral("Mail"));
    EXPECT_EQ(asked.text, QStringLiteral("info@shop.example"));
}

TEST_F(MainWindowTest, MovingTheListCursorOffersTypedFeedbackForSavingFirst)
{
    // The grid's cursor and the navigator move the list as a click does.
    const std::function<void(TfrmVeskMain&)> moves[] = {
        [](TfrmVeskMain& w) { w.records().teleLogs().moveTo(0); },
        [](TfrmVeskMain& w) { w.ui->DBNavigator1->button(DBNavigator::First)->click(); },
    };
    for (const auto& move : moves) {
        // Each way of moving starts from an empty log and no recorded questions.
        exec(QStringLiteral("DELETE FROM Logs"));
        m_questions.clear();
        call(QStringLiteral("4001"));
        call(QStringLiteral("4002"), 1);
        run(ui().AFirst);
        const QString typedOn = current();
        ASSERT_EQ(listIds().indexOf(typedOn), 1) << "the newest call first";
        ui().Memo2->setPlainText(QStringLiteral("wants a call back"));

        // Moving off the call with typed feedback asks once. The default answer saves the note,
        // the cursor moves on and nothing stays unsaved.
        move(window());
        EXPECT_EQ(m_questions, QStringList{QStringLiteral("内容已改变，是否保存？ / 10")});
        EXPECT_EQ(noteOf(typedOn), QStringLiteral("wants a call back"));
        EXPECT_NE(current(), typedOn);
        EXPECT_FALSE(window().changed());
    }
}

TEST_F(MainWindowTest, ACallDuringTheSameNameQuestionWaitsUntilTheSaveIsDone)
{
    addContact(QStringLiteral("张三"), QStringLiteral("111"));
    call(QStringLiteral("13911112222"));
    type(ui().DBEdit1, QStringLiteral("张三"));
    m_answers = {IDYES};
    // The call arrives while the same-name box is open, set off through recordMessage.
    m_whileAsking = [this] { window().HandleIncomingCall(QStringLiteral("13822223333"), QDateTime(QDate(2026, 12, 12), QTime(9, 5))); };
    run(ui().ASave);

    // The typed contact is stored as typed, and no nameless one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE Tele1 = '13911112222' AND %1 = '张三'").arg(user())),
              QStringLiteral("1"));
    EXPECT_EQ(count("Users"), 2);
    // Then the call is handled as usual.
    ASSERT_TRUE(waitFor([&] { return ui().Panel1->text() == QLatin1String("13822223333"); }, 3000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Tele = '13822223333'")), QStringLiteral("1"));
    EXPECT_EQ(ui().DBEdit9->text(), QStringLiteral("13822223333"));
}

TEST_F(MainWindowTest, FirstAndLastOnAnEmptyCallLogKeepWhatWasTyped)
{
    // Every countdown question is answered Cancel, so nothing is saved or cleared on the way.
    window().countdownBox = [](const QString&, const QString&, int, int) { return int(TfrmMsgBox::mrCancel); };
    ui().Memo2->setPlainText(QStringLiteral("typed before the first call"));
    for (QAction* a : {ui().AFirst, ui().ALast}) {
        run(a);
        // With no calls, First and Last move nowhere, and the typed text stays marked as changed.
        EXPECT_TRUE(window().changed()) << a->objectName().toStdString();
        EXPECT_EQ(ui().Memo2->toPlainText(), QStringLiteral("typed before the first call"));
    }
}

TEST_F(MainWindowTest, ACallIsLinkedWhenLoggedExactlyWhenOneContactHasItsNumber)
{
    addContact(QStringLiteral("张三"), QStringLiteral("010-88886666"));
    addContact(QStringLiteral("李四"), QStringLiteral("62001234"));
    addContact(QStringLiteral("Smith Trading"), QStringLiteral("0755-62001234"));
    struct Case {
        const char* number;
        const char* linkedTo;  // empty: not linked
    };
    // 88886666 matches only 张三's 010-88886666. 62001234 matches both 李四 and 0755-62001234, so that
    // call stays unlinked. 13900000000 matches nobody.
    for (const Case& c : {Case{"88886666", "张三"}, Case{"62001234", ""}, Case{"13900000000", ""}}) {
        SCOPED_TRACE(c.number);
        call(QLatin1String(c.number));
        const QString linked = scalar(QStringLiteral("SELECT UserID FROM Logs WHERE ID = ") + current());
        const QString expected = *c.linkedTo ? scalar(QStringLiteral("SELECT ID FROM Users WHERE %1 = '%2'")
                                                          .arg(user(), QString::fromUtf8(c.linkedTo)))
                                             : QString();
        EXPECT_EQ(linked, expected);
    }
}

TEST_F(MainWindowTest, ASavedNoteIsShownInTheCallListAtOnce)
{
    call(QStringLiteral("5001"));
    const QString id = current();
    ui().Memo2->setPlainText(QStringLiteral("asks for the price list"));
    run(ui().ASave);
    // The list may be refreshed later, so the note is waited for; tab 1 must show it too.
    ASSERT_TRUE(waitFor([&] { return listedNote(id) == QLatin1String("asks for the price list"); }, 3000))
        << listedNote(id).toStdString();
    ui().TabControl1->setCurrentIndex(1);  // the customer's calls
    EXPECT_EQ(listedNote(id), QStringLiteral("asks for the price list"));
}

TEST_F(MainWindowTest, TheDataToolStartsAsAProgram)
{
    const QString appDir = QString::fromStdString(testenv::appDir());
    const QString marker = appDir + QStringLiteral("/dataprep-ran");
    QFile tool(appDir + QStringLiteral("/dataprep"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script creates the marker in its working directory, so the marker appears in the program
    // folder only when the tool runs there.
    tool.write("#!/bin/sh\ntouch \"$PWD/dataprep-ran\"\n");
    tool.close();
    // Owner read, write and execute let the file start as a program.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(ui().miDataprep->isVisible());
    ui().miDataprep->trigger();
    EXPECT_TRUE(waitFor([&] { return QFile::exists(marker); }, 5000));
    // Nothing reached openUrl, so the tool was started rather than opened as a file.
    EXPECT_TRUE(m_opened.isEmpty()) << m_opened.join(u' ').toStdString();
    QFile::remove(marker);
    tool.remove();
}

TEST_F(MainWindowTest, ExitEndsTheProgramAndKeepsTypedFeedbackWithoutAsking)
{
    call(QStringLiteral("6001"));
    const QString id = current();
    ui().Memo3->setPlainText(QStringLiteral("sent the invoice again"));
    // The exit as the program has it: the event loop must end although the window refuses to close.
    QTimer::singleShot(0, &window(), [this] { run(ui().AExit); });
    // After five seconds the loop ends with 99, so a hang fails on the return value instead of
    // blocking the run.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The Memo3 text is saved into Deal with no question or message.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Deal FROM Logs WHERE ID = ") + id), QStringLiteral("sent the invoice again"));
    EXPECT_TRUE(m_questions.isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());
}


// The keyboard on the shown window: menu letters, Tab through the fields, Esc, the daily commands.
class MainWindowKeysTest : public MainWindowTest {
protected:
    // Activates the window and waits until it is active, so that key clicks reach it.
    TfrmVeskMain& activeWindow()
    {
        TfrmVeskMain& w = window();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Closing puts the window into the tray, or minimises it where there is no tray.
    bool putAway() { return !window().isVisible() || window().isMinimized(); }
};

TEST_F(MainWindowKeysTest, AltAndAMenuLetterOpensTheMenuAndTypesNothing)
{
    TfrmVeskMain& w = activeWindow();
    for (QMenu* menu : {ui().MSystem, ui().MManage, ui().MSetup}) {
        // For a title with &X the mnemonic is Alt+X, and right(1) keeps the letter.
        const QString letter = QKeySequence::mnemonic(menu->title()).toString().right(1);
        SCOPED_TRACE(menu->objectName().toStdString() + " " + letter.toStdString());
        ASSERT_EQ(letter.size(), 1);
        ui().DBEdit1->setFocus();
        ui().DBEdit1->setText(QStringLiteral("张三"));
        // The field has focus and text, so a letter typed into it would show in its text.
        QTest::keyClick(ui().DBEdit1, QKeySequence(letter)[0].key(), Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
        EXPECT_EQ(ui().DBEdit1->text(), QStringLiteral("张三"));
        menu->close();
        // Clearing the active action takes the menu bar out of its menu before the next letter.
        ui().MainMenu1->setActiveAction(nullptr);
    }
    (void)w;
}

TEST_F(MainWindowKeysTest, TabFollowsTheReadingOrderAndLeavesMemosAndGrids)
{
    addContact(QStringLiteral("张三"), QStringLiteral("6001"));
    call(QStringLiteral("6001"));  // rows in both grids, so that Tab could walk their cells
    activeWindow();
    struct Case {
        const char* start;
        int tabs;
        const char* expected;
    };
    const Case cases[] = {
        {"DBEdit1", 1, "DBEdit2"},   {"DBEdit15", 1, "DBMemo1"}, {"DBMemo1", 1, "btnMemo"},  {"btnMemo", 1, "DBEdit9"},
        {"DBEdit14", 1, "DBGrid2"},  {"DBGrid2", 1, "cbDone"},   {"cbDone", 2, "Memo2"},
        {"Memo2", 1, "edOperater"},  {"edOperater", 1, "Memo3"}, {"Memo3", 1, "TabControl1"},
        {"DBEdit1", 9, "DBMemo1"},   {"DBGrid1", 1, "DBEdit1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " +" + std::to_string(c.tabs));
        auto* start = window().findChild<QWidget*>(QLatin1String(c.start));
        ASSERT_TRUE(start);
        // A grid gets a current cell, so Tab could move inside it if the grid kept the key.
        if (auto* grid = qobject_cast<QTableView*>(start))
            grid->setCurrentIndex(grid->model()->index(0, 0));
        start->setFocus();
        ASSERT_TRUE(start->hasFocus());
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.expected);
    }
    // In the memos, Tab moves focus and types no tab character.
    for (QPlainTextEdit* memo : {ui().DBMemo1, ui().Memo2, ui().Memo3}) {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_FALSE(memo->toPlainText().contains(u'\t')) << memo->objectName().toStdString();
    }
}

TEST_F(MainWindowKeysTest, EscPutsACleanWindowAwayAndAsksAboutTypedFeedbackFirst)
{
    call(QStringLiteral("6001"));
    activeWindow();
    // A clean window goes away at Esc without a question.
    QTest::keyClick(ui().DBEdit1, Qt::Key_Escape);
    EXPECT_TRUE(putAway());
    EXPECT_TRUE(m_questions.isEmpty());

    window().showNormal();
    activeWindow();
    ASSERT_FALSE(putAway());
    type(ui().Memo2, QStringLiteral("wants a call back"));
    ASSERT_TRUE(window().changed());
    // With typed feedback, Esc asks once, and the default answer saves the note before the window
    // goes.
    QTest::keyClick(ui().Memo2, Qt::Key_Escape);
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(putAway());
    EXPECT_EQ(noteOf(current()), QStringLiteral("wants a call back"));
}


TEST_F(MainWindowKeysTest, TheDailyCommandsRunFromTheKeyboardAndTheirTipsNameTheKey)
{
    addContact(QStringLiteral("张三"), QStringLiteral("6001"));
    call(QStringLiteral("6001"));
    activeWindow();
    struct Case {
        QAction* action;
        QKeySequence key;
    };
    const Case cases[] = {
        {ui().ASave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui().ADial, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {ui().ALocateLogsByID, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ui().AManUser, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {ui().AQTele, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {ui().APrior, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {ui().ANext, QKeySequence(Qt::ALT | Qt::Key_Right)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        EXPECT_TRUE(c.action->toolTip().contains(u'(' + c.key.toString(QKeySequence::NativeText) + u')'))
            << c.action->toolTip().toStdString();
        // Only that the key reaches the command: what the command does is tested on its own.
        QObject::disconnect(c.action, &QAction::triggered, &window(), nullptr);
        int triggered = 0;
        QObject::connect(c.action, &QAction::triggered, [&triggered] { ++triggered; });
        // The key is sent from a line edit and from a memo. Each must trigger once, and the memo
        // must not take the key as text.
        for (QWidget* field : std::initializer_list<QWidget*>{ui().DBEdit1, ui().Memo2}) {
            field->setFocus();
            QTest::keySequence(field, c.key);
        }
        EXPECT_EQ(triggered, 2);
        EXPECT_TRUE(ui().Memo2->toPlainText().isEmpty());
    }

    // The menu letter stays out of the button's caption and tip.
    EXPECT_EQ(ui().AManUser->iconText(), QStringLiteral("通讯录"));
    EXPECT_EQ(ui().AManUser->toolTip(), QStringLiteral("通讯录 (Ctrl+B)"));
    EXPECT_TRUE(ui().cbDone->toolTip().contains(QStringLiteral("(Ctrl+M)")));
    const QString id = current();
    ui().DBEdit1->setFocus();
    // Ctrl+M ticks the handled box, which stores 1 in Done. Both come later, so both are waited
    // for.
    QTest::keySequence(ui().DBEdit1, QKeySequence(Qt::CTRL | Qt::Key_M));
    QTRY_VERIFY_WITH_TIMEOUT(ui().cbDone->isChecked(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(scalar(QStringLiteral("SELECT Done FROM Logs WHERE ID = ") + id), QStringLiteral("1"), 2000);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, FeatureHooksHearEveryLoggedCallTheHandledMarkAndTheFirstShow)
{
    VeskMainHooks hooks;
    QStringList heard;
    // Each logged call is heard as its number and stored time, from HandleIncomingCall and from
    // LogCallOnly alike.
    hooks.callLogged = [&heard](QWidget*, const QString& number, const QDateTime&, const QString& stored) {
        heard << number + u' ' + stored;
    };
    hooks.callHandled = [&heard](QWidget*, const QString& id, bool done) {
        heard << QStringLiteral("handled %1 %2").arg(id).arg(done);
    };
    hooks.firstShown = [&heard](QWidget*) { heard << QStringLiteral("shown"); };
    window(std::move(hooks));
    call(QStringLiteral("3001"));
    window().LogCallOnly(QStringLiteral("3002"), QDateTime(QDate(2026, 12, 12), QTime(9, 1, 0)));
    ui().cbDone->click();
    // The first show comes before any call, and the handled mark is heard with the call's ID and
    // 1.
    EXPECT_EQ(heard, (QStringList{"shown", "3001 2026-12-12 09:00:00", "3002 2026-12-12 09:01:00",
                                  "handled " + current() + " 1"}));
}

TEST_F(MainWindowTest, TheTrayListsTodaysCallsNotHandledOnTheCustomerTab)
{
    // 08:00 today; the first call is moved a day back and the others stay on today's date.
    const QDateTime today = QDate::currentDate().startOfDay().addSecs(8 * 3600);
    window().HandleIncomingCall(QStringLiteral("4001"), today.addDays(-1));
    window().HandleIncomingCall(QStringLiteral("4002"), today);
    const QString open = current();
    window().HandleIncomingCall(QStringLiteral("4003"), today.addSecs(60));
    // The third call, on display, is marked handled, leaving 4002 as today's only open call.
    ui().cbDone->click();
    const QString shown = current();
    // The tray's view switches to the customer tab and lists only 4002 without changing the
    // current call.
    window().ShowUnhandledCalls(QDate::currentDate());
    EXPECT_EQ(ui().TabControl1->currentIndex(), 1);
    EXPECT_EQ(listIds(), QStringList{open});
    EXPECT_EQ(current(), shown) << "the call on display stays";
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Two desks' main windows on one PostgreSQL database with the live-desks feature installed as the
// program installs it (offscreen): work on a call at one desk shows at the other, and a lost server
// shows in the status bar.
#include "common/inifile.h"
#include "deskdatatest.h"
#include "quietwindow.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"
#include "testing/waitfor.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One desk as the tests build it. Members are destroyed in reverse order, so the window goes
// before the hook sets and the data module it was built on.
struct DeskWindow {
    std::unique_ptr<TdmTele> dm;
    VeskMainHooks main;
    CallQueryHooks query;
    ContactBookHooks book;
    std::unique_ptr<TfrmVeskMain> window;
};

class LiveDesksWindowsTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        // A call is logged through the fixture's own data module, and both desks then open this
        // one record.
        m_dm->LogCall(QStringLiteral("13800000001"), QDateTime::currentDateTime());
        // The largest ID is the row just logged; it is kept as text for ShowLogRecord.
        m_call = exec("SELECT max(" + q("ID") + ") FROM " + q("Logs")).toString();
        // The operator's name is written before each open because install reads it then. Desk A is
        // installed as 王芳 and B as 李强, and rewriting the setting for B leaves A's name as it was.
        for (auto [desk, name] : {std::pair{&m_a, "王芳"}, std::pair{&m_b, "李强"}}) {
            WriteIniString("System", "OperatorName", name);
            open(*desk);
        }
    }
    void TearDown() override
    {
        // B goes before A, and each window before its data module, since the window holds a
        // reference to it.
        for (DeskWindow* d : {&m_b, &m_a}) {
            d->window.reset();
            d->dm.reset();
        }
        DeskDataTest::TearDown();
    }
    void open(DeskWindow& d)
    {
        d.dm = std::make_unique<TdmTele>();
        LiveDesksFeature feature;
        // Install gets this desk's own hook sets and data module, so the two desks never share
        // them.
        DeskFeatureContext context{d.main, d.query, d.book, *d.dm, mainWindowAccess()};
        feature.install(context);  // reads the operator's name now
        // The window is built after install, so it takes d.main as install left it.
        d.window = std::make_unique<TfrmVeskMain>(*d.dm, d.main);
        showQuietly(*d.window);
        // An ASSERT here only ends open; SetUp goes on to the next desk, and the recorded fatal
        // failure keeps the test body from running.
        ASSERT_TRUE(d.window->ShowLogRecord(m_call));
    }
    // Returns null when the window has no QLabel of that name.
    static QLabel* label(DeskWindow& d, const char* name)
    {
        return d.window->findChild<QLabel*>(QLatin1String(name));
    }

    DeskWindow m_a, m_b;
    QString m_call;
};

TEST_F(LiveDesksWindowsTest, FeedbackTypedAtOneDeskShowsItsOperatorAtTheOtherUntilSaved)
{
    QTest::keyClicks(m_a.window->ui->Memo2, QStringLiteral("refund"));
    // B's worker label turns visible once A's typing has reached it; waitFor polls for up to 5000
    // ms.
    ASSERT_TRUE(waitFor([&] { return label(m_b, "LabelWorker")->isVisible(); }, 5000));
    EXPECT_EQ(label(m_b, "LabelWorker")->text(), QStringLiteral("王芳 正在处理"));
    EXPECT_FALSE(label(m_a, "LabelWorker")->isVisible()) << "a desk does not mark its own work";
    // Saving ends the work, so the label at B must hide again.
    m_a.window->SaveCurrent();
    EXPECT_TRUE(waitFor([&] { return !label(m_b, "LabelWorker")->isVisible(); }, 5000));
    // The saved memo reaches the other desk's list.
    EXPECT_TRUE(waitFor(
        [&] {
            // B's list row for the call carries the saved memo in its Note field.
            return m_b.window->records().teleLogs().fieldText(QStringLiteral("Note")) ==
                   QStringLiteral("refund");
        },
        5000));
}

TEST_F(LiveDesksWindowsTest, ALostServerShowsInTheStatusBarUntilTheDeskIsBackAndTypingStays)
{
    QTest::keyClicks(m_b.window->ui->Memo3, QStringLiteral("call back"));
    // Every other connection to the test database is ended, the desks' included. The connection
    // running this query is spared so exec can return.
    exec("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() "
         "AND pid <> pg_backend_pid()");
    QLabel* lost = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // The label is looked up on each poll and checked for null, since it may not exist
            // yet.
            lost = label(m_b, "LabelDatabaseLost");
            return lost && lost->isVisible();
        },
        5000));
    EXPECT_EQ(lost->text(), connectionLostText());
    // The desk has up to 15 seconds to reach the server again and hide the label.
    EXPECT_TRUE(waitFor([&] { return !lost->isVisible(); }, 15000)) << "back once the server answers";
    // The unsaved text survives the lost connection, and the window still counts it as changed.
    EXPECT_EQ(m_b.window->ui->Memo3->toPlainText(), QStringLiteral("call back"));
    EXPECT_TRUE(m_b.window->changed());
}

TEST_F(LiveDesksWindowsTest, TheContactBookFollowsAnotherDesksContactsAndAsksOverItsChange)
{
    // B's contact book, on B's data module and hooks; it is deleted at the end.
    auto* book = new TfrmUserSetup(*m_b.dm, m_b.book);
    book->show();
    ASSERT_EQ(book->book().rows().count(), 0);
    // Desk C (the fixture's data module) writes a contact.
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Addr") + ") VALUES (?, ?)",
         {QStringLiteral("张三"), QStringLiteral("北京")});
    // The row inserted on the fixture's connection reaches B's book within 5 seconds.
    EXPECT_TRUE(waitFor([&] { return book->book().rows().count() == 1; }, 5000));
    // A local edit that is not yet posted.
    QTest::keyClicks(book->box(QStringLiteral("Rema")), QStringLiteral("vip"));
    // Meanwhile the stored address changes under it; the UPDATE has no WHERE, and the table holds
    // only this one row.
    exec("UPDATE " + q("Users") + " SET " + q("Addr") + " = ?", {QStringLiteral("上海")});
    QString asked;
    // The question is a box of its own: answered as it appears.
    QTimer::singleShot(0, [&] {
        waitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->informativeText();
            box->findChild<QPushButton*>(QStringLiteral("btnMerge"))->click();
        }
    });
    book->Navigate(7);  // post
    // The question names the changed field as old value, arrow, new value.
    EXPECT_TRUE(asked.contains(QStringLiteral("北京  →  上海"))) << asked.toStdString();
    // Merging keeps the server's new address and the local remark: 上海/vip.
    EXPECT_EQ(exec("SELECT " + q("Addr") + " || '/' || " + q("Rema") + " FROM " + q("Users")).toString(),
              QStringLiteral("上海/vip"));
    delete book;
}

}  // namespace

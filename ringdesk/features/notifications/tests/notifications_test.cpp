// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications of calls over a private session bus, with the test's notification server.
#include "deskdatatest.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/recordset.h"
#include "notificationbus.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/notifications/callnoticestore.h"
#include "ringdesk/features/notifications/callnotifier.h"
#include "ringdesk/features/notifications/ui/notificationsfeature.h"
#include "ringdesk/features/notifications/ui/traybadge.h"
#include "testing/waitfor.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Created by the global environment before the first test and deleted after the last; each fixture
// checks it in SetUp.
PrivateSessionBus* g_bus = nullptr;

// One bus for the program: the session bus connection of a process is made once.
class BusEnvironment : public ::testing::Environment {
public:
    // Environments set up before any test runs, so the bus address is in the environment before
    // anything reaches the session bus.
    void SetUp() override { g_bus = new PrivateSessionBus; }
    void TearDown() override
    {
        delete g_bus;
        g_bus = nullptr;
    }
};
// Registered during static initialisation; gtest owns the environment from then on.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// What the default server announces. Without "actions" the notices carry no call-back.
const QStringList kWithActions{QStringLiteral("body"), QStringLiteral("actions")};
// 09:30:05 today, so the test calls count as today's in the store and the tray.
const QDateTime kCallTime = QDate::currentDate().startOfDay().addSecs(9 * 3600 + 30 * 60 + 5);

class NotificationsTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_bus && g_bus->ok()) << "dbus-daemon did not start";
        DeskDataTest::SetUp();
        // callLogged multiplies this by 1000, giving a 1000 ms show time before a call can turn
        // unanswered.
        m_dm->ShowTeleNoSeconds = 1;
        // attach finds the tray among the owner's children by this object name.
        m_tray = new QSystemTrayIcon(&m_owner);
        m_tray->setObjectName(QStringLiteral("TrayIcon"));
        // The title stays as the tooltip's first line.
        m_tray->setToolTip(QStringLiteral("来电管理"));
        DeskWindowAccess access;
        access.addLogLine = [this](QWidget*, const QString& line) { m_log << line; };
        access.showCall = [this](QWidget*, const QString& id) { m_shown << id; };
        access.showUnhandledToday = [this](QWidget*) { ++m_unhandledListed; };
        access.dialBack = [this](QWidget* owner, const QString& number) {
            m_dialled << number;
            // A snapshot taken at dial time, which shows whether showCall came before dialBack.
            m_dialledShown = m_shown;
            EXPECT_EQ(owner, &m_owner);
        };
        DeskFeatureContext context{m_hooks, m_queryHooks, m_bookHooks, *m_dm, access};
        // Fills m_hooks; the installed desk is parented to the data module.
        NotificationsFeature().install(context);
    }
    void startServer(const QStringList& capabilities = kWithActions)
    {
        // Only tests that call this own the notifications name on the bus; the others send to no
        // server.
        m_server = std::make_unique<NotificationServerRunner>(g_bus->address(), capabilities);
        ASSERT_TRUE(m_server->ok());
    }
    void TearDown() override
    {
        // The notifier's parts live with the data module: gone before the server.
        DeskDataTest::TearDown();
        m_server.reset();
    }
    void addContact(const QString& name, const QString& corp, const QString& tele)
    {
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Corp") + ", " + q("Tele1") + ") VALUES (?, ?, ?)",
             {name, corp, tele});
    }
    QString logCall(const QString& number, const QDateTime& time = kCallTime)
    {
        // Stores the call, then runs the hook the way the main window does, with the stored
        // string.
        const QString stored = m_dm->LogCall(number, time);
        m_hooks.callLogged(&m_owner, number, time, stored);
        return stored;
    }
    QString lastCallId() { return exec("SELECT MAX(" + q("ID") + ") FROM " + q("Logs")).toString(); }
    std::vector<FakeNotificationServer::Received> received() { return m_server->server().received(); }

    VeskMainHooks m_hooks;
    CallQueryHooks m_queryHooks;
    ContactBookHooks m_bookHooks;
    QWidget m_owner;
    QSystemTrayIcon* m_tray = nullptr;
    QStringList m_log;
    QStringList m_shown;
    QStringList m_dialled;
    QStringList m_dialledShown;  // the calls shown before the dial
    int m_unhandledListed = 0;
    std::unique_ptr<NotificationServerRunner> m_server;
};

TEST_F(NotificationsTest, KnownCallerIsNamedWithCompanyAndTheDesksHints)
{
    // Makes a failed assert inside startServer also end this test.
    ASSERT_NO_FATAL_FAILURE(startServer());
    addContact(QStringLiteral("张三"), QStringLiteral("华南贸易"), QStringLiteral("02088886666"));
    logCall(QStringLiteral("02088886666"));
    // No wait is needed: send blocks until the server answers, so the record is already there.
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].summary, QStringLiteral("张三 - 华南贸易"));
    // The number, two spaces, then the call time.
    EXPECT_EQ(got[0].body, QStringLiteral("02088886666  ") + kCallTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(got[0].hints.value(QStringLiteral("category")).toString(), QStringLiteral("call.incoming"));
    EXPECT_EQ(got[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("ringdesk"));
    EXPECT_EQ(got[0].icon, QStringLiteral("ringdesk"));
    // Key and label pairs; call-back is there because the server offers actions.
    EXPECT_EQ(got[0].actions, (QStringList{"default", "打开", "call-back", "回拨"}));
    EXPECT_EQ(got[0].replacesId, 0u);
}

TEST_F(NotificationsTest, UnknownCallerShowsTheNumberAndNoCallBackWithoutActions)
{
    // With "body" only, offersActions is false and just the default pair is sent.
    ASSERT_NO_FATAL_FAILURE(startServer({QStringLiteral("body")}));
    logCall(QStringLiteral("13900001111"));
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].summary, QStringLiteral("13900001111 未知来电"));
    EXPECT_EQ(got[0].actions, (QStringList{"default", "打开"}));
}

TEST_F(NotificationsTest, SameCallReplacesItsNotificationAndAnotherDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString stored = logCall(QStringLiteral("13900001111"));
    // The same stored call again is resent replacing the first id. A different number gets a fresh
    // notice, so three Notify calls arrive in all.
    m_hooks.callLogged(&m_owner, QStringLiteral("13900001111"), kCallTime, stored);
    logCall(QStringLiteral("13900002222"), kCallTime.addSecs(5));
    const auto got = received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].replacesId, got[0].id);
    EXPECT_EQ(got[2].replacesId, 0u);
}

TEST_F(NotificationsTest, CallNotHandledWithinTheShowTimeStaysAsUnanswered)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    logCall(QStringLiteral("13900001111"));
    // After the 1000 ms show time the still unhandled call is resent. This allows up to 5 s for
    // that second Notify.
    ASSERT_TRUE(waitFor([this] { return received().size() == 2; }, 5000));
    const auto got = received();
    EXPECT_EQ(got[1].hints.value(QStringLiteral("category")).toString(), QStringLiteral("call.unanswered"));
    // 0 is the sender's resident case: the notice stays until dismissed.
    EXPECT_EQ(got[1].expireMs, 0);
    EXPECT_EQ(got[1].replacesId, got[0].id);
    EXPECT_TRUE(got[1].summary.startsWith(QStringLiteral("未处理来电")));
}

// Marked in the main window (the hook) or elsewhere (the call list, another desk: only the row).
TEST_F(NotificationsTest, HandledCallRaisesNoUnansweredNotice)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    logCall(QStringLiteral("13900001111"));
    // The first call is marked through the hook, the second only in its row. Both must be seen as
    // handled.
    m_hooks.callHandled(&m_owner, lastCallId(), true);
    logCall(QStringLiteral("13900002222"), kCallTime.addSecs(5));
    exec("UPDATE " + q("Logs") + " SET " + q("Done") + " = ? WHERE " + q("ID") + " = ?", {true, lastCallId()});
    // Sleeps past the 1000 ms show time with margin, then runs posted events, so any pending
    // resend would have fired.
    QThread::msleep(1300);
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(NotificationsTest, ActionsOpenTheCallInTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    logCall(QStringLiteral("13900001111"));
    const QString id = lastCallId();
    m_server->invoke(received().at(0).id, QStringLiteral("default"));
    ASSERT_TRUE(waitFor([this] { return !m_shown.isEmpty(); }, 5000));
    EXPECT_EQ(m_shown, QStringList{id});
    // An id the desk never issued. The sleep and two event passes give the queued signal time to
    // cross the bus before checking.
    m_server->invoke(12345, QStringLiteral("default"));  // not ours
    ASSERT_TRUE(waitForPostedEvents());
    QThread::msleep(100);
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(m_shown.size(), 1);
}

// "回拨" dials the notified caller through the window's dial-back, the window forward on the call first.
TEST_F(NotificationsTest, CallBackDialsTheCallerOnTheCallShown)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    logCall(QStringLiteral("13900001111"));
    const QString first = lastCallId();
    logCall(QStringLiteral("02088886666"), kCallTime.addSecs(5));
    const auto got = received();
    ASSERT_EQ(got.size(), 2u);
    // Call-back on the older notice dials its own number, even though a later call came in since.
    m_server->invoke(got.at(0).id, QStringLiteral("call-back"));
    ASSERT_TRUE(waitFor([this] { return !m_dialled.isEmpty(); }, 5000));
    EXPECT_EQ(m_dialled, QStringList{QStringLiteral("13900001111")});
    EXPECT_EQ(m_dialledShown, QStringList{first});
    m_server->invoke(got.at(1).id, QStringLiteral("call-back"));
    ASSERT_TRUE(waitFor([this] { return m_dialled.size() == 2; }, 5000));
    EXPECT_EQ(m_dialled.last(), QStringLiteral("02088886666"));
}

TEST_F(NotificationsTest, WithoutServerCallsAreKeptAndOneErrorIsLogged)
{
    // No server owns the name, so each send fails. The calls are still stored, and the sender's
    // latch leaves one log line.
    logCall(QStringLiteral("13900001111"));
    logCall(QStringLiteral("13900002222"), kCallTime.addSecs(5));
    EXPECT_TRUE(m_dm->CallStored(QStringLiteral("13900001111"), kCallTime));
    EXPECT_TRUE(m_dm->CallStored(QStringLiteral("13900002222"), kCallTime.addSecs(5)));
    ASSERT_EQ(m_log.size(), 1) << m_log.join(u'\n').toStdString();
    EXPECT_TRUE(m_log[0].startsWith(QStringLiteral("Error: desktop notifications")));
}

TEST_F(NotificationsTest, SettingTurnsThemOff)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // With notices disabled no notifier is made and nothing reaches the bus.
    CallNoticeStore(*m_dm).setEnabled(false);
    logCall(QStringLiteral("13900001111"));
    EXPECT_TRUE(received().empty());
}

TEST_F(NotificationsTest, StoreCountsTodaysCallsNotHandled)
{
    CallNoticeStore store(*m_dm);
    // Worked count: calls 1 to 3 fall at 09:30:05 to 09:32:05 today, and 3 is marked done below. 4
    // is yesterday, 5 is tomorrow at midnight, 6 is today at midnight. Today counts 1, 2 and 6,
    // which is 3; yesterday counts 4 alone, which is 1.
    m_dm->LogCall(QStringLiteral("1"), kCallTime);
    m_dm->LogCall(QStringLiteral("2"), kCallTime.addSecs(60));
    m_dm->LogCall(QStringLiteral("3"), kCallTime.addSecs(120));
    exec("UPDATE " + q("Logs") + " SET " + q("Done") + " = ? WHERE " + q("ID") + " = ?", {true, lastCallId()});
    m_dm->LogCall(QStringLiteral("4"), kCallTime.addDays(-1));                            // yesterday
    m_dm->LogCall(QStringLiteral("5"), QDate::currentDate().addDays(1).startOfDay());  // tomorrow's first second
    m_dm->LogCall(QStringLiteral("6"), QDate::currentDate().startOfDay());             // today's first second
    EXPECT_EQ(store.unhandledOn(QDate::currentDate()), 3);
    EXPECT_EQ(store.unhandledOn(QDate::currentDate().addDays(-1)), 1);
}

TEST_F(NotificationsTest, TrayShowsTheCountOfTodaysCallsNotHandled)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    logCall(QStringLiteral("13900001111"));
    logCall(QStringLiteral("13900002222"), kCallTime.addSecs(5));
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("来电管理\n今天未处理来电: 2"));
    EXPECT_FALSE(m_tray->icon().isNull());
    // This first hook still finds 2, as the row is not marked yet. The second, after the update,
    // recounts to 1.
    m_hooks.callHandled(&m_owner, lastCallId(), true);  // the hook comes after the row is marked
    exec("UPDATE " + q("Logs") + " SET " + q("Done") + " = ? WHERE " + q("ID") + " = ?", {true, lastCallId()});
    m_hooks.callHandled(&m_owner, lastCallId(), true);
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("来电管理\n今天未处理来电: 1"));
}

TEST_F(NotificationsTest, TrayCountIsShownAtTheFirstShowAndItsClickListsThoseCalls)
{
    // Nothing is connected before attach, so this lists nothing.
    emit m_tray->activated(QSystemTrayIcon::Trigger);  // not attached yet
    m_dm->LogCall(QStringLiteral("13900001111"), kCallTime);
    // firstShown attaches the tray and shows the count without any logged-call hook.
    m_hooks.firstShown(&m_owner);
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("来电管理\n今天未处理来电: 1"));
    // Only Trigger lists the calls; Context is ignored.
    emit m_tray->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(m_unhandledListed, 0);
    emit m_tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(m_unhandledListed, 1);
    exec("UPDATE " + q("Logs") + " SET " + q("Done") + " = ?", {true});
    m_hooks.callHandled(&m_owner, lastCallId(), true);
    // A count of 0 gives the bare title.
    EXPECT_EQ(m_tray->toolTip(), QStringLiteral("来电管理"));
    emit m_tray->activated(QSystemTrayIcon::Trigger);  // nothing to list
    EXPECT_EQ(m_unhandledListed, 1);
}

TEST_F(NotificationsTest, CallListOfTheDaysCallsNotHandled)
{
    CallRecords records(*m_dm);
    records.listCount = 50;
    m_dm->LogCall(QStringLiteral("1"), kCallTime);
    m_dm->LogCall(QStringLiteral("2"), kCallTime.addSecs(60));
    exec("UPDATE " + q("Logs") + " SET " + q("Done") + " = ? WHERE " + q("ID") + " = ?", {true, lastCallId()});
    m_dm->LogCall(QStringLiteral("3"), kCallTime.addDays(-1));
    m_dm->LogCall(QStringLiteral("4"), kCallTime.addSecs(120));
    QString error;
    ASSERT_TRUE(records.ListUnhandledOn(QDate::currentDate(), &error)) << error.toStdString();
    QStringList teles;
    for (int row = 0; row < records.teleLogs().recordCount(); ++row)
        teles << records.teleLogs().value(row, records.teleLogs().fieldIndex(QStringLiteral("Tele"))).toString();
    // Newest first: 4 at 09:32:05 before 1 at 09:30:05. Call 2 is done, and call 3 is yesterday's.
    EXPECT_EQ(teles, (QStringList{"4", "1"}));
}

TEST(TrayBadge, PaintsTheCountOnlyWhenThereIsOne)
{
    QPixmap base(64, 64);
    base.fill(Qt::blue);
    const QIcon icon(base);
    // A count of 0 returns the very same icon.
    EXPECT_EQ(iconWithCount(icon, 0).cacheKey(), icon.cacheKey());
    const QImage badged = iconWithCount(icon, 3).pixmap(64, 64).toImage();
    // (48, 16) lies in the top right quarter where the emblem goes; (8, 56) lies in the bottom
    // left quarter.
    EXPECT_NE(badged.pixelColor(48, 16), QColor(Qt::blue));  // the emblem's corner
    EXPECT_EQ(badged.pixelColor(8, 56), QColor(Qt::blue));   // the rest stays
}

struct SummaryCase {
    const char* name;
    const char* company;
    const char* summary;
};

TEST(IncomingCallNotice, SummaryNamesWhatIsKnown)
{
    // The summary uses whichever of name and company is known. With neither, it shows the number
    // followed by the unknown-caller text.
    const SummaryCase cases[] = {
        {"张三", "华南贸易", "张三 - 华南贸易"},
        {"张三", "", "张三"},
        {"", "华南贸易", "华南贸易"},
        {"", "", "8001 未知来电"},
    };
    for (const SummaryCase& c : cases) {
        const NotifiedCall call{QStringLiteral("7"), QStringLiteral("8001"), kCallTime, QString::fromUtf8(c.name),
                                QString::fromUtf8(c.company)};
        EXPECT_EQ(incomingCallNotice(call, {}, true).summary, QString::fromUtf8(c.summary)) << c.name << c.company;
    }
}

}  // namespace

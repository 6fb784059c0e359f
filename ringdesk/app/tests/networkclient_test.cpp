// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's network side against a stand-in service on loopback, on the engine this
// program was built for.
#include "common/inifile.h"
#include "fakeservice.h"
#include "networkfixture.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/features/network/frmteleclientstate.h"
#include "ui_frmteleclientstate.h"

#include <QTcpServer>

namespace {

// The network window fixture against FakeService on loopback, with helpers to script its answers
// and to reach a link ready for commands.
class NetworkClientTest : public NetworkWindowFixture {
protected:
    // Each message the service gets is looked up whole: a known one is answered with its text, any
    // other with an empty string. The map is copied into the lambda.
    void answerWith(std::map<QString, QString> answers)
    {
        service.answer = [answers](const QString& m) {
            const auto it = answers.find(m);
            return it == answers.end() ? QString() : it->second;
        };
    }
    // Connected, and the service has read the desk's "read": the text has no framing, so a command
    // sent before that would join it.
    bool linkUp()
    {
        // Returns false if the link does not come up or the read never arrives. On success the
        // received text is cleared, so later waits see only new commands.
        if (!connectDesk() || !service.waitForReceived(QStringLiteral("read ")))
            return false;
        service.clear();
        return true;
    }
    FakeService service;
};

TEST_F(NetworkClientTest, ConnectAsksForTheCallsAfterTheNewestStoredOne)
{
    window(service.port());
    // The window's clock is pinned to 2024-03-05 08:07:06.
    m_window->now = [] { return QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)); };
    // An empty call log: the last day.
    ASSERT_TRUE(connectDesk());
    // With no stored call the read starts one day back: 2024-03-04 08:07:06.
    ASSERT_TRUE(service.waitForReceived(QStringLiteral("read 2024-03-04 08:07:06")));
    EXPECT_FALSE(ui().ASocketConn->isEnabled());
    // Every network command is offered once connected.
    for (QAction* a : {ui().ASocketDisconn, ui().ASocketTest, ui().ASetTimeByServer, ui().AOpenPort,
                       ui().AClosePort, ui().ASetupPort})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The box's own entries are hidden in network mode.
    EXPECT_FALSE(ui().AVeskVer->isVisible());
    EXPECT_FALSE(ui().ASetPort->isVisible());
    // Timer2 checks the link while connected.
    EXPECT_TRUE(m_window->Timer2->isActive());
    EXPECT_EQ(m_window->StatusBar1->text(0), QStringLiteral("【准备就绪】"));

    // Disconnected: only connecting is offered and nothing checks the link.
    m_window->runAction(ui().ASocketDisconn);
    EXPECT_TRUE(ui().ASocketConn->isEnabled());
    EXPECT_FALSE(ui().ASocketDisconn->isEnabled());
    EXPECT_FALSE(ui().AOpenPort->isEnabled());
    EXPECT_TRUE(ui().ASetupPort->isEnabled());
    // A disconnect from the menu stops the check as well; compare the dropped link in a later
    // test, where it keeps running.
    EXPECT_FALSE(m_window->Timer2->isActive());

    // With calls stored: from the start of the newest one's minute (the service compares by the
    // minute).
    m_dm->LogCall(QStringLiteral("111"), QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0)));
    // The read follows the call logged last, not the latest time. 222's 10:30:15 goes to the start
    // of its minute, 10:30:00, less one second, giving 10:29:59, although 111 on March 1 is later.
    m_dm->LogCall(QStringLiteral("222"), QDateTime(QDate(2024, 2, 1), QTime(10, 30, 15)));
    service.clear();
    // The next connect needs the previous link fully ended.
    ASSERT_TRUE(waitFor([&] { return !m_client->link().active(); }, 5000));
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(service.waitForReceived(QStringLiteral("read 2024-02-01 10:29:59")));
}

TEST_F(NetworkClientTest, CallsOfTheNewestCallsMinuteAreFetchedAndNoneIsStoredTwice)
{
    // The desk went down right after a call; another came in the same minute.
    m_dm->LogCall(QStringLiteral("111"), QDateTime(QDate(2024, 2, 1), QTime(10, 30, 15)));
    window(service.port());
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(service.waitForReceived(QStringLiteral("read 2024-02-01 10:29:59")));
    // Three items in one receive: 111 repeats the stored call and then repeats itself, while 222
    // is new in the same minute.
    service.sendBytes("#111 2024-02-01 10:30:15#222 2024-02-01 10:30:40#111 2024-02-01 10:30:15");
    ASSERT_TRUE(waitFor([&] { return storedCalls(QStringLiteral("222")) == 1; }, 5000));
    // A short extra wait for anything else the receive stores.
    waitFor([] { return false; }, 100);  // what else the receive brings
    EXPECT_EQ(storedCalls(QStringLiteral("111")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("222")), 1);

    // A live call after the fetch is shown even when it repeats a stored second.
    service.sendBytes("#333 2024-02-01 10:31:00");
    // Shown and stored once, though it follows the fetched calls.
    ASSERT_TRUE(waitFor([&] { return ui().Panel1->text() == QLatin1String("333"); }, 5000));
    EXPECT_EQ(storedCalls(QStringLiteral("333")), 1);
}

TEST_F(NetworkClientTest, ARefusedAnnouncementStoresNothingAndTheNextConnectFetchesOnlyTheMissedCalls)
{
    m_dm->LogCall(QStringLiteral("111"), QDateTime(QDate(2024, 2, 1), QTime(10, 30, 15)));
    window(service.port());
    ASSERT_TRUE(linkUp());
    // The first items after the start: nothing was announced before them. Each is logged.
    const std::pair<QByteArray, QString> items[] = {
        {"#9999 2024-13-05 08:07:06", QStringLiteral("#9999 2024-13-05 08:07:06")},
        {"#abc def", QStringLiteral("#abc def")},
        {"#1380013\xff 2024-03-05 08:07:06", QStringLiteral("#1380013\uFFFD 2024-03-05 08:07:06")},
    };
    // Each item is malformed: month 13, no number and time, and a byte that is not UTF-8, which
    // the log shows as U+FFFD. The log's newest line is its first, as firstLogLine relies on.
    for (const auto& [item, logged] : items) {
        SCOPED_TRACE(item.toStdString());
        service.sendBytes(item);
        ASSERT_TRUE(waitFor([&] { return firstLogLine().endsWith(logged); }, 5000)) << log().toStdString();
    }
    // A message without a call (none announced yet) stores nothing either.
    m_window->linkCall(DeskCall{}, true);
    m_window->linkCall(DeskCall{}, false);
    // aqyTem is the data module's shared scratch query, so it is closed before and after use.
    RecordSet& q = m_dm->aqyTem();
    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + m_dm->dialect().quote(QStringLiteral("Logs")));
    ASSERT_TRUE(q.open());
    // Only the call logged at the start is stored.
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).toInt(), 1);
    q.close();

    m_window->runAction(ui().ASocketDisconn);
    ASSERT_TRUE(connectDesk());
    // The next read starts from that same call, so no refused item moved it.
    EXPECT_TRUE(service.waitForReceived(QStringLiteral("read 2024-02-01 10:29:59")))
        << service.received().toStdString();
}

TEST_F(NetworkClientTest, ALinkThatEndsIsReconnectedByTheNextCheckWhichAsksForTheMissedCalls)
{
    window(service.port());
    ASSERT_TRUE(linkUp());
    EXPECT_FALSE(ui().ASocketConn->isEnabled());

    // The service ends the connection from its side.
    service.dropClient();  // the service restarted
    ASSERT_TRUE(waitFor([&] { return !m_client->link().active(); }, 5000));
    EXPECT_TRUE(ui().ASocketConn->isEnabled()) << "an ended link offers connecting again";
    EXPECT_FALSE(ui().ASocketDisconn->isEnabled());
    // Unlike a disconnect from the menu, a dropped link keeps the check running.
    EXPECT_TRUE(m_window->Timer2->isActive());

    // Called directly to run the check now instead of after its interval.
    m_window->Timer2Timer();
    EXPECT_TRUE(waitFor([&] { return m_client->link().active(); }, 5000));
    EXPECT_TRUE(service.waitForReceived(QStringLiteral("read ")));
    EXPECT_FALSE(ui().ASocketConn->isEnabled());
}

TEST_F(NetworkClientTest, AnIntervalOfZeroOrLessChecksNothing)
{
    for (const char* interval : {"0", "-5"}) {
        SCOPED_TRACE(interval);
        // Written as text, so the negative value reaches the parser as typed.
        WriteIniString("System", "CheckConnectInterval", interval);
        window(service.port());
        ASSERT_TRUE(connectDesk());
        EXPECT_FALSE(m_window->Timer2->isActive());
        // Client before window, as in TearDown, before the next pass builds both again.
        m_client.reset();
        m_window.reset();
    }
    // Set in the dialog while checking: the check stops; a positive interval starts it again.
    WriteIniString("System", "CheckConnectInterval", "60");
    window(service.port());
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(m_window->Timer2->isActive());
    QString next = QStringLiteral("0");
    // Stands in for the setup dialog: it fills in the address, the service's port and the
    // interval, then accepts.
    client().setupDialog = [&](QWidget*, QString& address, QString& port, QString& interval) {
        address = QStringLiteral("127.0.0.1");
        port = QString::number(service.port());
        interval = next;
        return true;
    };
    m_window->runAction(ui().ASocketSetup);
    // An interval of 0 from the dialog stops the check, and the link comes up again on the same
    // service.
    EXPECT_FALSE(m_window->Timer2->isActive());
    ASSERT_TRUE(waitFor([&] { return m_client->link().active(); }, 5000));
    next = QStringLiteral("30");
    m_window->runAction(ui().ASocketSetup);
    EXPECT_TRUE(m_window->Timer2->isActive());
    // The interval is in seconds: 30 becomes 30000 ms.
    EXPECT_EQ(m_window->Timer2->interval(), 30000);
}

TEST_F(NetworkClientTest, CallsOfOneReceiveAreLoggedAndTheLastIsShown)
{
    window(service.port());
    ASSERT_TRUE(linkUp());
    service.sendBytes("#111 2024-03-05 08:07:06#222 2024-03-05 08:07:07");
    ASSERT_TRUE(waitFor([&] { return ui().Panel1->text() == QLatin1String("222"); }, 5000));
    EXPECT_EQ(storedCalls(QStringLiteral("111")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("222")), 1);
}

TEST_F(NetworkClientTest, AnUnreachableServiceIsLoggedAndRetriedAlsoWhileTheWindowIsInTheTray)
{
    // Listening on port 0 gets a free port; closing it leaves a port where connecting is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int deadPort = closed.serverPort();
    closed.close();
    window(deadPort);
    m_window->runAction(ui().ASocketConn);
    EXPECT_FALSE(m_client->link().active());
    // The failure is logged with the E1 text.
    EXPECT_TRUE(firstLogLine().contains(QStringLiteral("] E1 连接服务器失败！"))) << log().toStdString();
    EXPECT_TRUE(ui().ASocketConn->isEnabled());
    EXPECT_FALSE(ui().ASocketTest->isEnabled());
    EXPECT_EQ(m_window->StatusBar1->text(0), QStringLiteral("未连接服务器"));
    // The check runs even though the link never came up.
    EXPECT_TRUE(m_window->Timer2->isActive());

    // The check reconnects also while the window is hidden in the tray.
    m_client->link().SetServerPort(service.port());
    m_window->hide();
    m_window->Timer2Timer();
    EXPECT_TRUE(service.waitForClient());
    EXPECT_TRUE(waitFor([&] { return m_client->link().active(); }, 5000));
}

TEST_F(NetworkClientTest, MenuCommandsGoToTheServiceAndTheirAnswersToTheLog)
{
    window(service.port());
    ASSERT_TRUE(linkUp());
    // Each menu command gets its own answer.
    answerWith({{QStringLiteral("open"), QStringLiteral("Open successful")},
                {QStringLiteral("close"), QStringLiteral("Close successful")},
                {QStringLiteral("get ver"), QStringLiteral("Vesk V3.1")},
                {QStringLiteral("get port"), QStringLiteral("COM1")},
                {QStringLiteral("set port COM3"), QStringLiteral("Change Port Successful")}});
    m_window->runAction(ui().AClosePort);
    EXPECT_EQ(firstLogLine().toStdString(), "Close successful") << log().toStdString();
    // The answer is counted too, so it is not logged twice.
    EXPECT_EQ(log().count(QStringLiteral("Close successful")), 1) << log().toStdString();
    // After close only open is offered, and after open it is not.
    EXPECT_TRUE(ui().AOpenPort->isEnabled());
    m_window->runAction(ui().AOpenPort);
    EXPECT_EQ(firstLogLine(), QStringLiteral("Open successful"));
    EXPECT_EQ(log().count(QStringLiteral("Open successful")), 1) << log().toStdString();
    EXPECT_FALSE(ui().AOpenPort->isEnabled());
    // Called directly because the action is hidden in network mode.
    m_window->AAboutExecute(ui().AVeskVer);  // hidden in network mode; run as code runs it
    EXPECT_EQ(firstLogLine(), QStringLiteral("Vesk V3.1"));
    EXPECT_EQ(log().count(QStringLiteral("Vesk V3.1")), 1) << log().toStdString();

    // The box port: the dialog starts with the service's answer.
    m_inputs = {QStringLiteral("com3")};
    // The prompt starts with the service's answer to get port, COM1; the typed com3 is sent as set
    // port COM3.
    m_window->runAction(ui().ASetupPort);
    EXPECT_EQ(prompted.last(), QStringLiteral("COM1"));
    EXPECT_EQ(firstLogLine(), QStringLiteral("Change Port Successful"));
    EXPECT_EQ(log().count(QStringLiteral("Change Port Successful")), 1) << log().toStdString();
    // A fourth character that is no digit: the conversion error, nothing sent.
    service.clear();
    // The fourth character is not a digit: the message names 'x' and nothing is set.
    m_inputs = {QStringLiteral("COMx")};
    m_window->runAction(ui().ASetupPort);
    EXPECT_TRUE(m_messages.last().contains(QStringLiteral("'x'"))) << m_messages.join(u'|').toStdString();
    // Out of range: an empty line.
    m_inputs = {QStringLiteral("COM7")};
    // The same handler through ASetPort; 7 is out of range, so the log gets an empty line.
    m_window->ASetStateExecute(ui().ASetPort);
    EXPECT_EQ(firstLogLine(), QString());
    // Since the clear the service saw only the two port queries; no set port was sent for COMx or
    // COM7.
    EXPECT_EQ(service.messages().join(u'|'), QStringLiteral("get port|get port"));

    // A typed test command, and dial back.
    m_inputs = {QStringLiteral("count")};
    // The typed text goes to the service as it is.
    m_window->runAction(ui().ASocketTest);
    EXPECT_TRUE(service.waitForReceived(QStringLiteral("count")));
    service.clear();
    ui().Panel1->setText(QStringLiteral("88886666"));
    // Dialing sends the number shown in Panel1.
    m_window->runAction(ui().ADial);
    EXPECT_TRUE(service.waitForReceived(QStringLiteral("dial 88886666")));
    // The features' dial-back (a notification's "回拨") goes the same way.
    service.clear();
    // A feature's dial-back through mainWindowAccess reaches the same link.
    mainWindowAccess().dialBack(m_window.get(), QStringLiteral("13900001111"));
    EXPECT_TRUE(service.waitForReceived(QStringLiteral("dial 13900001111")));
}

TEST_F(NetworkClientTest, TimeSyncSetsTheInjectedClock)
{
    window(service.port());
    ASSERT_TRUE(linkUp());
    // A service time with milliseconds.
    answerWith({{QStringLiteral("time"), QStringLiteral("2024-03-05 08:07:06.250")}});
    m_window->runAction(ui().ASetTimeByServer);
    ASSERT_TRUE(clockSet->isValid());
    // The clock is set later than the answered time, not to it exactly.
    EXPECT_GT(*clockSet, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6, 250)));
    EXPECT_EQ(firstLogLine(), QStringLiteral("已同步成服务器时间！"));
}

TEST_F(NetworkClientTest, SetupAppliesAddressPortAndIntervalAndReconnects)
{
    // Port 1 holds only until the dialog points the link at other.
    window(1);
    FakeService other;
    // The interval abc is not a number, so the check falls back to 60 seconds, seen as 60000 ms.
    client().setupDialog = [&](QWidget*, QString& address, QString& port, QString& interval) {
        address = QStringLiteral("localhost");
        port = QString::number(other.port());
        interval = QStringLiteral("abc");
        return true;
    };
    m_window->runAction(ui().ASocketSetup);
    EXPECT_EQ(m_client->link().serverAddress(), QStringLiteral("localhost"));
    EXPECT_EQ(m_client->link().serverPort(), other.port());
    EXPECT_EQ(m_window->Timer2->interval(), 60000);
    // Setup changes the target only; it does not connect a link that was down.
    EXPECT_FALSE(other.hasClient());  // it was not connected: it stays so
    ASSERT_TRUE(connectDesk());
    EXPECT_TRUE(other.waitForClient());
}

TEST(TeleClientStateDialog, APortBelowOneStaysOpenOtherwiseEveryKeyIsWritten)
{
    QStringList shown;
    // Every message box is recorded and answered OK.
    SetMessagePresenter([&](const QString&, const QString& text, int) {
        shown << text;
        return int(IDOK);
    });
    TfrmTeleClientState dialog;
    // FormShow loads the fields from the settings file.
    dialog.FormShow();
    EXPECT_EQ(dialog.address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.portText(), QStringLiteral("3825"));
    EXPECT_EQ(dialog.intervalText(), QStringLiteral("60"));
    dialog.ui()->SocketPort->setText(QStringLiteral("0"));
    // Port 0 is below 1, so the dialog stays open with result 0 and one message: the port label's
    // text followed by Input Error!.
    dialog.Button1Click();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral(" Input Error!"))) << shown.last().toStdString();
    EXPECT_TRUE(shown.last().startsWith(dialog.ui()->SocketPortLabel->text()));

    dialog.ui()->SocketPort->setText(QStringLiteral("4000"));
    dialog.ui()->SocketAddress->setText(QStringLiteral("desk-server"));
    dialog.ui()->AutoConnServer->setChecked(true);
    // With a valid port the dialog accepts and writes every key, the interval too, though it was
    // left at 60.
    dialog.Button1Click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(ReadIniInteger("System", "SocketPort", 0), 4000);
    EXPECT_EQ(ReadIniString("System", "SocketAddress", ""), "desk-server");
    EXPECT_TRUE(ReadIniBool("System", "AutoConnServer", false));
    EXPECT_EQ(ReadIniInteger("System", "CheckConnectInterval", 0), 60);

    // Shown again, it reads the keys.
    TfrmTeleClientState again;
    // A new dialog reads back what the first one wrote.
    again.FormShow();
    EXPECT_EQ(again.address(), QStringLiteral("desk-server"));
    // The presenter captures shown by reference, so it is removed before shown goes out of scope.
    SetMessagePresenter({});
}

}  // namespace

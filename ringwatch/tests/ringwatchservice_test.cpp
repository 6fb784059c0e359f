// SPDX-License-Identifier: GPL-3.0-or-later
// The service controller in this process: start-up, control requests and shut-down, with boxsim
// as the box and a box-session UI that records what would have been a dialog.
#include "boxlink/seriallink.h"
#include "boxlink/telecomport.h"
#include "boxsimprocess.h"
#include "platform/ch375fake.h"
#include "platform/windowmessage.h"
#include "ringshare/ringshare.h"
#include "ringwatch/outputs/tests/httpreceiver.h"
#include "ringwatch/outputs/tests/mosquittobroker.h"
#include "ringwatch/ringwatchservice.h"
#include "ringwatch/tests/fakes.h"
#include "ringwatch/tests/tcpclient.h"
#include "testing/testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests `RingwatchService` inside this process, with boxsim as the box. `RecordingSessionUi`
// stands in for the box session's dialogs. It records each request in `asked` and keeps notices
// apart in `notices`, changing nothing. `ServiceControl` picks a loopback port and selects
// English. Its `start` writes the settings file with the chosen flags, port and simulator device,
// plus any `extraIni`. It then starts the service with a recording log, that UI, a fake USB
// library and a fixed clock, and requires `Started`. `request` passes control codes to the service
// the same way an outside request would, and `TearDown` shuts the service down.
class RecordingSessionUi : public boxlink::BoxSessionUi {
public:
    QStringList asked;
    bool editPortName(QString&) override
    {
        asked << QStringLiteral("editPortName");
        // The name argument is not touched, and false is returned.
        return false;
    }
    void setupSerialPort(boxlink::SerialLink&) override { asked << QStringLiteral("setupSerialPort"); }
    QString showBoxVersion(const QString&) override
    {
        asked << QStringLiteral("showBoxVersion");
        return QString();
    }
    // Only the text of a message is recorded, and it goes into `asked`, so any message also makes
    // `asked` non-empty.
    void showMessage(const QString&, const QString& text) override { asked << text; }
    void notice(const QString& text) override { notices << text; }
    QStringList notices;
};

class ServiceControl : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        port = freeLoopbackPort();
        // English is selected before any start, so log lines and messages can be compared with
        // English text.
        setenv("RINGSUITE_LANGID", "1033", 1);
    }
    void TearDown() override { service.shutdown(); }

    void writeIni(bool openAuto, bool useSocket)
    {
        QFile f(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral(
                    "[System]\nOpenComportAuto=%1\nUseSocket=%2\nSocketPort=%3\n[Comport]\nPortName=%4\n")
                    .arg(openAuto ? 1 : 0)
                    .arg(useSocket ? 1 : 0)
                    .arg(port)
                    .arg(sim.devicePath())
                    .toUtf8());
        // The extra text goes after `[Comport]`, so it can add whole sections. It is empty unless
        // a test sets it.
        f.write(extraIni.toUtf8());
    }
    void start(bool openAuto = true, bool useSocket = true)
    {
        writeIni(openAuto, useSocket);
        RingwatchService::Hooks hooks;
        hooks.log = &log;
        hooks.ui = &ui;
        hooks.usbLibrary = &usb;
        hooks.watchUsb = false;
        // With a fixed clock, the start line and call times are always 2024-03-05 08:07:06.
        service.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)); });
        ASSERT_EQ(service.start(hooks), RingwatchService::StartResult::Started);
    }
    void request(int code) { service.handleControlRequest(code); }

    BoxSimProcess sim;
    platform::FakeCh375Library usb;
    RecordingLog log;
    RecordingSessionUi ui;
    RingwatchService service;
    int port = 0;
    QString extraIni;  // further sections of the settings file
};

TEST_F(ServiceControl, StartUpOpensTheAreaRegistersTheWindowOpensTheBoxAndListens)
{
    // -1 from `OpenMapFile` is expected here, and this process then keeps the area open, like a
    // local program would, before the service starts.
    ASSERT_EQ(OpenMapFile(), -1);
    AddShareNo("left over");  // the queue is emptied at every start after a clean stop
    ASSERT_EQ(CountShareData(), 1);
    start();
    EXPECT_EQ(log.lines.value(0), QStringLiteral("Start: 2024-03-05 08:07:06"));
    EXPECT_EQ(CountShareData(), 0);
    // The area holds the service's endpoint handle, truncated to 32 bits.
    EXPECT_EQ(ReadServerHandle(), static_cast<int32_t>(service.endpointHandle()));
    EXPECT_TRUE(service.portOpen());
    EXPECT_EQ(GetComportState(), -1);
    EXPECT_TRUE(service.serverListening());
    EXPECT_EQ(ReadSocketPort(), port);
    // The server was attached to the log.
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    // Only a server attached to the log writes "Connect..." when a client arrives.
    EXPECT_TRUE(waitUntil([&] { return log.lines.join(u'\n').contains(QStringLiteral("Connect...")); }));
}

TEST_F(ServiceControl, AfterACrashTheCallsStillQueuedAreKept)
{
    // A run that was killed leaves its handle in the instance lock file, and its calls in the area
    // that a local program kept open.
    ASSERT_EQ(OpenMapFile(), -1);
    AddShareNo("13800000001");
    AddShareNo("13800000002");
    {
        // The lock file names handle 4242, which stands for the run that ended without stopping.
        QFile lock(QString::fromStdString(testenv::runDir()) + QStringLiteral("/Ringwatch.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("4242\n");
    }
    start();
    EXPECT_EQ(CountShareData(), 2);
    EXPECT_STREQ(ReadShareNo(0), "13800000001");
    EXPECT_TRUE(log.lines.contains(QStringLiteral("The last run ended without stopping: 2 queued calls kept")))
        << log.lines.join(u'\n').toStdString();
}

TEST_F(ServiceControl, WithoutUseSocketTheServerStaysDownAndLaterKeepsNoLog)
{
    start(false, false);
    EXPECT_FALSE(service.portOpen());
    EXPECT_FALSE(service.serverListening());
    // Code 21 starts the server even with `UseSocket` off, but that server is not attached to the
    // log.
    request(21);
    EXPECT_TRUE(service.serverListening());
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    // The pause gives a log line time to appear before the check that none did.
    settle(100);
    EXPECT_FALSE(log.lines.join(u'\n').contains(QStringLiteral("Connect...")));
}

TEST_F(ServiceControl, ABoxThatGoesAwayClosesThePortAndThePortActionsFollow)
{
    start(true, false);
    ASSERT_TRUE(service.portOpen());
    QList<bool> portStates;
    QObject::connect(&service, &RingwatchService::portStateChanged, [&](bool open) { portStates << open; });

    // Ending the simulator removes the device the port was opened on.
    ASSERT_TRUE(sim.quit());
    EXPECT_TRUE(waitUntil([&] { return !service.portOpen(); }));
    settle(100);
    // The port-state signal fires only once, with false.
    EXPECT_EQ(portStates, QList<bool>{false});
    EXPECT_EQ(GetComportState(), 0);
    // One notice is raised and no dialog is asked for.
    EXPECT_EQ(ui.notices.size(), 1);
    EXPECT_TRUE(ui.asked.isEmpty());  // no dialog
}

TEST_F(ServiceControl, ControlRequestsDriveTheBoxAndTheServer)
{
    start(false);
    QList<bool> portStates;
    QObject::connect(&service, &RingwatchService::portStateChanged, [&](bool open) { portStates << open; });

    // 11 opens the port and 10 closes it; each change emits `portStateChanged`.
    request(11);
    EXPECT_TRUE(service.portOpen());
    request(10);
    EXPECT_FALSE(service.portOpen());
    EXPECT_EQ(portStates, (QList<bool>{true, false}));

    // 20 stops the server and 21 starts it again.
    request(20);
    EXPECT_FALSE(service.serverListening());
    EXPECT_EQ(GetSocketState(), 0);
    request(21);
    EXPECT_TRUE(service.serverListening());
    const int other = freeLoopbackPort();
    // Code 22 restarts the server on the port currently held in the area.
    SetSocketPort(other);
    request(22);
    EXPECT_EQ(service.server().port(), other);
    EXPECT_TRUE(service.serverListening());

    // 23 and unknown codes change nothing.
    const QStringList before = log.lines;
    request(23);
    request(99);
    EXPECT_TRUE(service.serverListening());
    EXPECT_EQ(service.server().port(), other);
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(ServiceControl, ChangingThePortByNumberOrThroughTheSetupDialog)
{
    start();
    // A comport number of 0 makes code 12 ask for the serial set-up dialog. The recording UI
    // changes nothing, so the port name stays the simulator's device.
    SetComPort(0);
    request(12);  // 0: the serial set-up dialog, not USB
    EXPECT_EQ(ui.asked, QStringList{QStringLiteral("setupSerialPort")});
    EXPECT_EQ(service.portName(), sim.devicePath());

    ui.asked.clear();
    // A number above 0 becomes the name "COMn", here "COM3".
    SetComPort(3);
    request(12);
    EXPECT_EQ(service.portName(), QStringLiteral("COM3"));

    // Code 31 asks for the box version to be shown.
    request(31);
    EXPECT_TRUE(ui.asked.contains(QStringLiteral("showBoxVersion")));
}

TEST_F(ServiceControl, DialRequestUsesTheNumberInTheArea)
{
    start();
    SetDialNo("12345");
    // Code 30 dials the number held in the area; the simulator logs it as "rx D1 12345".
    request(30);
    EXPECT_TRUE(sim.waitReceived(QStringLiteral("rx D1 12345"), 5000))
        << sim.received(0).join(u' ').toStdString();
}

TEST_F(ServiceControl, TestCallIsQueuedAndAnnounced)
{
    start();
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return client.text().contains(QStringLiteral("Link Successful")); }));
    settle(30);
    client.clear();
    // A test call is queued in the area and sent to the connected client as "#" + number + time.
    service.testCall(QStringLiteral("12345"));
    EXPECT_EQ(CountShareData(), 1);
    EXPECT_STREQ(ReadLastNo(), "12345");
    EXPECT_TRUE(client.waitForText(QStringLiteral("#12345 2024-03-05 08:07:06")));

    client.clear();
    service.applySettings(true, false);  // SendNoAuto off: only the count
    // Applying settings drops the open connections, so the test waits for none to be left before
    // connecting again.
    ASSERT_TRUE(waitUntil([&] { return service.server().connectionCount() == 0; }));
    TcpClient second;
    ASSERT_TRUE(second.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return second.text().contains(QStringLiteral("Link Successful")); }));
    settle(30);
    second.clear();
    service.testCall(QStringLiteral("12345"));
    // With sending turned off the client gets only a count, and 2 is the two calls now queued.
    EXPECT_TRUE(second.waitForText(QStringLiteral("Call 2")));
}

TEST_F(ServiceControl, SettingsOkRestartsAListeningServerEvenWhenUseSocketWasCleared)
{
    start();
    // A server that is listening is restarted even when the first flag is false.
    service.applySettings(false, true);
    EXPECT_TRUE(service.serverListening());
    service.stopServer();
    // Once the server is stopped, the same settings leave it down; only a true first flag starts
    // it.
    service.applySettings(false, true);
    EXPECT_FALSE(service.serverListening());
    service.applySettings(true, true);
    EXPECT_TRUE(service.serverListening());
}

TEST(ServiceInstance, ASecondServiceInTheSameRunFolderIsRefused)
{
    RingwatchService first;
    // Both services claim the same run folder, so the second claim fails while the first service
    // holds it.
    ASSERT_TRUE(first.claimInstance());
    RingwatchService second;
    EXPECT_FALSE(second.claimInstance());
    RecordingLog log;
    RingwatchService::Hooks hooks;
    hooks.log = &log;
    // The refused start writes nothing to the log, not even the start line.
    EXPECT_EQ(second.start(hooks), RingwatchService::StartResult::AlreadyRunning);
    EXPECT_TRUE(log.lines.isEmpty());
}

}  // namespace

TEST_F(ServiceControl, HangingOutputsNeitherDelayTheAnnouncementNorMissTheCall)
{
    HttpReceiver hook;
    hook.hang = true;
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("called"));
    // A program that records its call and then hangs, and a web hook that never answers.
    extraIni = QStringLiteral("[Outputs]\nProgram1=/bin/sh -c \"echo $0 > '%1'; exec sleep 30\"\n"
                              "[Webhook]\nUrl=%2\nTimeout=30\n")
                   .arg(mark, hook.url());
    start();
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return client.text().contains(QStringLiteral("Link Successful")); }));
    settle(30);
    for (int i = 0; i < 3; ++i) {
        client.clear();
        QElapsedTimer clock;
        clock.start();
        service.testCall(QStringLiteral("12345"));
        // Each test call must return within 50 ms, even though both outputs hang.
        EXPECT_LT(clock.elapsed(), 50);
        EXPECT_TRUE(client.waitForText(QStringLiteral("#12345 2024-03-05 08:07:06"), 500));
    }
    const auto written = [&] {
        QFile f(mark);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Three calls still leave the single line "12345\n", since each call overwrites the file. The
    // hook must have received at least one request.
    EXPECT_TRUE(waitUntil([&] { return written() == "12345\n" && hook.requests.size() >= 1; }, 3000))
        << written().toStdString();
}

TEST_F(ServiceControl, ACallReachesTheBrokerConfiguredInTheSettingsFileAsJson)
{
    // The test is skipped when no `mosquitto` program is found.
    if (QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    mqtttest::Broker broker(dir.path());
    ASSERT_TRUE(broker.start());
    mqtttest::Subscriber subscriber(broker.port());
    // The subscription is made before the call, so the message cannot be missed.
    ASSERT_TRUE(waitUntil([&] { return subscriber.subscribed(); }, 5000));
    extraIni = QStringLiteral("[MQTT]\nHost=127.0.0.1\nPort=%1\n").arg(broker.port());
    start();
    // The first call may come before the connection: it waits in the queue.
    service.testCall(QStringLiteral("12345"));
    ASSERT_TRUE(waitUntil([&] { return !subscriber.received().isEmpty(); }, 5000)) << log.lines.join(u'\n').toStdString();
    const QString message = subscriber.received().first();
    // The line is NcidLineId's default, "-".
    ASSERT_TRUE(message.startsWith(QStringLiteral("ringsuite/-/call "))) << message.toStdString();
    // The JSON is read from the second space-separated field of the received text, the first field
    // being the topic.
    const QJsonObject o = QJsonDocument::fromJson(message.section(u' ', 1).toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("number")).toString(), QStringLiteral("12345"));
    EXPECT_EQ(o.value(QStringLiteral("line")).toString(), QStringLiteral("-"));
    // Only the start is compared, so anything the time carries after the seconds is allowed.
    EXPECT_TRUE(o.value(QStringLiteral("time")).toString().startsWith(QStringLiteral("2024-03-05T08:07:06")));
}

// A network-mode desk (this process, offscreen) on a real `ringwatch --headless` that has boxsim
// as its box: calls live and missed, the menu's requests and the time sync.
#include "boxsimprocess.h"
#include "networkfixture.h"
#include "ringwatch/tests/ringwatchprocess.h"
#include "testing/testenvironment.h"

#include <QFile>
#include <QTcpServer>

namespace {

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class NetworkE2E : public NetworkWindowFixture {
protected:
    void SetUp() override
    {
        NetworkWindowFixture::SetUp();
        ASSERT_TRUE(sim.started());
        port = freePort();
        QFile ini(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[System]\nOpenComportAuto=1\nUseSocket=1\nSendNoAuto=1\nSocketPort=%1\n"
                                 "[Comport]\nPortName=%2\n")
                      .arg(port)
                      .arg(sim.devicePath())
                      .toUtf8());
        ini.close();
        service = std::make_unique<RingwatchProcess>();
        ASSERT_TRUE(service->started());
        ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
    }
    void TearDown() override
    {
        NetworkWindowFixture::TearDown();
        service.reset();
    }
    // The service logged the desk's connection: its commands are served from now on.
    bool serviceSawDesk()
    {
        return waitFor(
            [this] {
                for (const QString& line : service->lines())
                    if (line.contains(QStringLiteral(" Connect...")))
                        return true;
                return false;
            },
            5000);
    }

    BoxSimProcess sim;
    std::unique_ptr<RingwatchProcess> service;
    int port = 0;
};

TEST_F(NetworkE2E, LiveAndMissedCallsAreStoredOnceAndTheLastShown)
{
    window(port);
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(serviceSawDesk());

    ASSERT_TRUE(sim.command(QStringLiteral("call 88886666 05011234")));
    ASSERT_TRUE(waitFor([&] { return ui().Panel1->text() == QLatin1String("88886666"); }, 10000));
    EXPECT_EQ(storedCalls(QStringLiteral("88886666")), 1);
    EXPECT_TRUE(m_window->isVisible());

    // Missed while disconnected, fetched with "read" after the reconnect.
    m_window->runAction(ui().ASocketDisconn);
    ASSERT_TRUE(waitFor([&] { return !client().link().active(); }, 5000));
    ASSERT_TRUE(sim.command(QStringLiteral("call 1111")));
    ASSERT_TRUE(sim.command(QStringLiteral("call 2222")));
    // The service has both calls queued before the desk asks.
    ASSERT_TRUE(waitFor([&] { return !service->lines().filter(QStringLiteral("2222")).isEmpty(); }, 10000))
        << service->lines().join(u'\n').toStdString();
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(waitFor([&] { return storedCalls(QStringLiteral("2222")) == 1; }, 10000));
    EXPECT_EQ(storedCalls(QStringLiteral("1111")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("88886666")), 1);
}

TEST_F(NetworkE2E, MenuRequestsAndTimeSyncReachTheService)
{
    window(port);
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(serviceSawDesk());
    m_window->runAction(ui().AClosePort);
    EXPECT_EQ(firstLogLine(), QStringLiteral("Close successful"));
    m_window->runAction(ui().AOpenPort);
    EXPECT_EQ(firstLogLine(), QStringLiteral("Open successful"));

    // The service's box is on a device path, not a COMn name: no port dialog, an empty line.
    m_window->runAction(ui().ASetupPort);
    EXPECT_TRUE(prompted.isEmpty());
    EXPECT_TRUE(log().contains(sim.devicePath()));
    EXPECT_EQ(firstLogLine(), QString());

    const QDateTime before = QDateTime::currentDateTime();
    m_window->runAction(ui().ASetTimeByServer);
    ASSERT_TRUE(clockSet->isValid());
    EXPECT_GE(*clockSet, before.addSecs(-1));
    EXPECT_EQ(firstLogLine(), QStringLiteral("已同步成服务器时间！"));

    // The service's own check is answered.
    EXPECT_TRUE(client().link().active());
}

}  // namespace

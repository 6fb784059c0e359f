// SPDX-License-Identifier: GPL-3.0-or-later
// A network-mode desk (this process, offscreen) on a real `ringwatch --headless` that has boxsim
// as its box: calls live and missed, the menu's requests and the time sync.
#include "networkfixture.h"
#include "servicechain.h"

namespace {

class NetworkE2E : public NetworkWindowFixture {
protected:
    void SetUp() override
    {
        NetworkWindowFixture::SetUp();
        ASSERT_TRUE(chain.start());
    }
    void TearDown() override
    {
        NetworkWindowFixture::TearDown();
        chain.service.reset();
    }
    // The service logged the desk's connection: its commands are served from now on.
    bool serviceSawDesk()
    {
        return waitFor([this] { return chain.connections() > 0; }, 5000);
    }

    ServiceChain chain;
    BoxSimProcess& sim = chain.sim;
};

TEST_F(NetworkE2E, LiveAndMissedCallsAreStoredOnceAndTheLastShown)
{
    window(chain.port);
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
    int queued = -1;
    ASSERT_TRUE(waitFor([&] { return (queued = chain.queuedCalls()) == 3; }, 30000))
        << "queued " << queued << "\nservice:\n" << chain.service->lines().join(u'\n').toStdString()
        << "\nbox got: " << sim.received().join(u'|').toStdString();
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(waitFor([&] { return storedCalls(QStringLiteral("2222")) == 1; }, 10000));
    EXPECT_EQ(storedCalls(QStringLiteral("1111")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("88886666")), 1);
}

TEST_F(NetworkE2E, MenuRequestsAndTimeSyncReachTheService)
{
    // A call waits at the service: the desk's "read" brings it, so the service has read that command
    // before the menu sends the next one (the texts have no framing).
    ASSERT_TRUE(sim.command(QStringLiteral("call 5555")));
    ASSERT_TRUE(waitFor([&] { return chain.queuedCalls() == 1; }, 30000));
    window(chain.port);
    ASSERT_TRUE(connectDesk());
    ASSERT_TRUE(waitFor([&] { return ui().Panel1->text() == QLatin1String("5555"); }, 10000));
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
    EXPECT_TRUE(client().link().active());
}

}  // namespace

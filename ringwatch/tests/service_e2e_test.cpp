// The service as a program: boxsim on a pty as its box, `ringwatch --headless` with this test's
// settings folder, TCP clients on loopback and a client window of this process registered in the
// shared call area.
#include "boxsimprocess.h"
#include "platform/windowendpoint.h"
#include "ringshare/ringshare.h"
#include "ringwatch/tests/tcpclient.h"
#include "ringwatchprocess.h"
#include "testing/testenvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <thread>

namespace {

QString iniPath()
{
    return QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini");
}

QString iniText()
{
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs fn on another thread while this one keeps serving events: ringshare's requests block their
// caller until the service answered.
template <typename Fn> auto fromOtherThread(Fn fn)
{
    std::atomic<bool> done{false};
    decltype(fn()) result{};
    std::thread t([&] {
        result = fn();
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, 15000);
    t.join();
    EXPECT_TRUE(finished);
    return result;
}

// Bytes the client has, read or still waiting in the system.
bool hasBytes(TcpClient& client, QTcpSocket& socket)
{
    if (!client.bytes().isEmpty() || socket.bytesAvailable() > 0) {
        return true;
    }
    char c;
    return ::recv(static_cast<int>(socket.socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

class ServiceE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        ASSERT_NE(OpenMapFile(), 0);
        port = freeLoopbackPort();
    }
    void TearDown() override
    {
        service.reset();
        SetClientHandle(0);
        CloseMapFile();
    }

    void writeIni(const QString& portName, bool openAuto, bool sendNoAuto = true)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[System]\nOpenComportAuto=%1\nUseSocket=1\nSendNoAuto=%2\nSocketPort=%3\n"
                               "[Comport]\nPortName=%4\n")
                    .arg(openAuto ? 1 : 0)
                    .arg(sendNoAuto ? 1 : 0)
                    .arg(port)
                    .arg(portName)
                    .toUtf8());
    }

    void startService(bool openAuto = true, bool sendNoAuto = true)
    {
        writeIni(sim.devicePath(), openAuto, sendNoAuto);
        service = std::make_unique<RingwatchProcess>();
        ASSERT_TRUE(service->started());
        ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
        ASSERT_TRUE(waitUntil([] { return ReadServerHandle() != 0 && GetSocketState() != 0; }, 5000));
    }

    std::unique_ptr<TcpClient> greetedClient(int toPort = 0)
    {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(toPort ? toPort : port));
        EXPECT_TRUE(waitUntil([&] { return client->text().contains(QStringLiteral("Link Successful")); }));
        settle(30);
        client->clear();
        return client;
    }

    BoxSimProcess sim;
    std::unique_ptr<RingwatchProcess> service;
    int port = 0;
};

TEST_F(ServiceE2E, ACallReachesTheQueueThenEveryClientThenTheClientWindow)
{
    for (const bool sendNoAuto : {true, false}) {
        SCOPED_TRACE(sendNoAuto ? "numbers" : "counts");
        startService(true, sendNoAuto);
        ASSERT_NE(GetComportState(), 0);
        std::vector<std::unique_ptr<TcpClient>> clients;
        clients.push_back(greetedClient());
        clients.push_back(greetedClient());
        std::vector<QTcpSocket*> sockets;
        for (auto& c : clients) {
            sockets.push_back(c->socket());
        }

        // What the window saw at the moment it was told: the queue and the clients already had it.
        int notices = 0;
        int queuedAtNotice = -1;
        bool clientsHadItAtNotice = false;
        platform::WindowEndpoint window([&](uint32_t message, intptr_t, intptr_t lParam) -> intptr_t {
            if (message == platform::WM_USER && lParam == 100) {
                ++notices;
                queuedAtNotice = CountShareData();
                clientsHadItAtNotice = true;
                for (size_t i = 0; i < clients.size(); ++i) {
                    clientsHadItAtNotice = clientsHadItAtNotice && hasBytes(*clients[i], *sockets[i]);
                }
            }
            return 0;
        });
        SetClientHandle(static_cast<int32_t>(window.handle()));

        ASSERT_TRUE(sim.command(QStringLiteral("call 88886666 05011234")));
        ASSERT_TRUE(waitUntil([&] { return notices == 1; }, 5000));
        EXPECT_EQ(queuedAtNotice, 1);
        EXPECT_TRUE(clientsHadItAtNotice);
        const QString expected = sendNoAuto ? QStringLiteral("#88886666 ") : QStringLiteral("Call 1");
        for (auto& c : clients) {
            EXPECT_TRUE(waitUntil([&] { return c->text().startsWith(expected); })) << c->text().toStdString();
        }
        EXPECT_STREQ(ReadLastNo(), "88886666");

        SetClientHandle(0);
        clients.clear();
        EXPECT_EQ(service->terminate(), 0);
    }
}

TEST_F(ServiceE2E, ControlRequestsFromAnotherProcess)
{
    startService();
    ASSERT_NE(GetComportState(), 0);

    EXPECT_EQ(fromOtherThread([] { return CloseComPort(); }), 0);
    EXPECT_EQ(GetComportState(), 0);
    EXPECT_EQ(fromOtherThread([] { return OpenComPort(); }), -1);

    EXPECT_EQ(fromOtherThread([] { return DialTeleNo("12345"); }), -1);
    EXPECT_STREQ(ReadDialNo(), "12345");

    // 23 is ignored: the server keeps listening where it was.
    EXPECT_EQ(fromOtherThread([] { return ChangeSocketAddress("10.0.0.1"); }), -1);
    greetedClient();

    const int newPort = freeLoopbackPort();
    EXPECT_EQ(fromOtherThread([newPort] { return ChangeSocketPort(newPort); }), -1);
    EXPECT_EQ(ReadSocketPort(), newPort);
    EXPECT_TRUE(iniText().contains(QStringLiteral("SocketPort=%1").arg(newPort)));
    auto moved = greetedClient(newPort);
    moved->send(QStringLiteral("get port"));
    EXPECT_TRUE(moved->waitForText(sim.devicePath()));

    // Another port: "COM3" (no such device here), so the box is closed afterwards.
    EXPECT_EQ(fromOtherThread([] { return ChangeComPort(3); }), 0);
    moved->clear();
    moved->send(QStringLiteral("get port"));
    EXPECT_TRUE(moved->waitForText(QStringLiteral("COM3"))) << moved->text().toStdString();

    EXPECT_EQ(fromOtherThread([] { return CloseSocket(); }), 0);
    EXPECT_TRUE(moved->waitForClose());
    EXPECT_EQ(fromOtherThread([] { return OpenSocket(); }), -1);
}

TEST_F(ServiceE2E, ASecondInstanceEndsAtOnceWithoutAWord)
{
    startService();
    RingwatchProcess second;
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(5000), 0);
    EXPECT_TRUE(second.lines().isEmpty());
    // The first one still serves.
    greetedClient();
}

TEST_F(ServiceE2E, SigtermOrSigintClosesTheBoxStopsListeningAndLeavesTheArea)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        startService();
        auto client = greetedClient();
        EXPECT_EQ(service->terminate(5000, signalNumber), 0);
        EXPECT_TRUE(service->lines().contains(QStringLiteral("Stopped")));
        EXPECT_EQ(GetComportState(), 0);
        EXPECT_EQ(GetSocketState(), 0);
        EXPECT_EQ(ReadServerHandle(), 0);
        EXPECT_TRUE(client->waitForClose());
    }
}

TEST_F(ServiceE2E, AServerHandleThatIsNoLongerItsOwnIsLeftAlone)
{
    startService();
    SetServerHandle(4242);  // a newer instance registered meanwhile
    EXPECT_EQ(service->terminate(), 0);
    EXPECT_EQ(ReadServerHandle(), 4242);
    SetServerHandle(0);
}

TEST_F(ServiceE2E, BeforeTheFirstOpenGetPortAnswersTheStoredPort)
{
    startService(false);
    EXPECT_EQ(GetComportState(), 0);
    auto client = greetedClient();
    client->send(QStringLiteral("get port"));
    EXPECT_TRUE(client->waitForText(sim.devicePath())) << client->text().toStdString();
}

TEST_F(ServiceE2E, WithoutADisplayItRunsHeadlessByItself)
{
    writeIni(sim.devicePath(), true);
    service = std::make_unique<RingwatchProcess>(QStringList{});
    ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
    ASSERT_TRUE(waitUntil([] { return GetSocketState() != 0; }, 5000));
    EXPECT_EQ(service->terminate(), 0);
}

TEST_F(ServiceE2E, APortThatDoesNotOpenIsLoggedWithItsReason)
{
    writeIni(QStringLiteral("/dev/ringsuite-no-such-box"), true);
    service = std::make_unique<RingwatchProcess>();
    ASSERT_TRUE(service->waitForLine(QStringLiteral("Box port: cannot open /dev/ringsuite-no-such-box: ")))
        << service->lines().join(u'\n').toStdString();
    // Still serving the network.
    ASSERT_TRUE(waitUntil([] { return GetSocketState() != 0; }, 5000));
    greetedClient();
}

}  // namespace

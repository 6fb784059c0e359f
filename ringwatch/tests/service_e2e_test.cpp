// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {

// Builds the settings file path inside the test environment's system folder; writeIniText
// overwrites this same file before each start, and iniText reads it back to see what the service
// stored.
QString iniPath()
{
    return QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini");
}

QString iniText()
{
    QFile f(iniPath());
    // An unopenable file yields an empty string, so the contains checks on it fail instead of the
    // test throwing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs fn on another thread while this one keeps serving events: ringshare's requests block their
// caller until the service answered.
template <typename Fn> auto fromOtherThread(Fn fn)
{
    // The flag is atomic because the worker thread sets it while this thread polls it inside
    // waitUntil.
    std::atomic<bool> done{false};
    // The result is default-constructed here and written only by the worker; it is read after the
    // join below, so the write is complete by then.
    decltype(fn()) result{};
    std::thread t([&] {
        result = fn();
        done = true;
    });
    // Polling through waitUntil instead of joining at once keeps this thread's event loop turning
    // for up to 15 s while the request is in flight.
    const bool finished = waitUntil([&] { return done.load(); }, 15000);
    // The join always happens, also after a timeout, so the worker never outlives the captured
    // locals.
    t.join();
    // A timeout is only recorded as a failure; the value returned is whatever the worker left in
    // result.
    EXPECT_TRUE(finished);
    return result;
}

// Bytes the client has, read or still waiting in the system.
bool hasBytes(TcpClient& client, QTcpSocket& socket)
{
    // Bytes that TcpClient already collected through readyRead, or that QTcpSocket holds but
    // nobody has read yet.
    if (!client.bytes().isEmpty() || socket.bytesAvailable() > 0) {
        return true;
    }
    char c;
    // As a last resort this peeks one byte in the kernel's receive queue without taking it and
    // without blocking, for when readyRead has not run yet, for example inside a window callback;
    // the byte stays for Qt to read later.
    return ::recv(static_cast<int>(socket.socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// Each test gets a running boxsim (the sim member, built with the fixture), the mapped shared call
// area and a free loopback port; TearDown ends the service before it clears the client handle and
// unmaps the area.
class ServiceE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        // A nonzero result counts as mapped; every ringshare call below reads or writes this area.
        ASSERT_NE(OpenMapFile(), 0);
        port = freeLoopbackPort();
    }
    void TearDown() override
    {
        // The service process goes first, so it has ended before this process unregisters its
        // window and unmaps the area.
        service.reset();
        SetClientHandle(0);
        CloseMapFile();
    }

    void writeIniText(const QString& text)
    {
        QFile f(iniPath());
        // Truncate so that a shorter text leaves no tail of the previous file behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // For example openAuto=true, sendNoAuto=false and port 40000 write OpenComportAuto=1,
    // SendNoAuto=0 and SocketPort=40000; SendNoAuto picks between "#number " announcements and
    // "Call k" notices, as the first test checks.
    void writeIni(const QString& portName, bool openAuto, bool sendNoAuto = true)
    {
        writeIniText(
            QStringLiteral("[System]\nOpenComportAuto=%1\nUseSocket=1\nSendNoAuto=%2\nSocketPort=%3\n"
                           "[Comport]\nPortName=%4\n")
                .arg(openAuto ? 1 : 0)
                .arg(sendNoAuto ? 1 : 0)
                .arg(port)
                .arg(portName));
    }

    void startListening()
    {
        // Replaces any earlier instance, which lets a test loop start a fresh service each round.
        service = std::make_unique<RingwatchProcess>();
        ASSERT_TRUE(service->started());
        // The log line alone does not show that the server registered in the area, hence the wait
        // below for both its handle and its socket state.
        ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
        ASSERT_TRUE(waitUntil([] { return ReadServerHandle() != 0 && GetSocketState() != 0; }, 5000));
    }

    void startService(bool openAuto = true, bool sendNoAuto = true)
    {
        writeIni(sim.devicePath(), openAuto, sendNoAuto);
        startListening();
    }

    // A client that got its greeting and, when calls are queued, the "Call k" notice after it;
    // its received text cleared.
    std::unique_ptr<TcpClient> greetedClient(int toPort = 0)
    {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(toPort ? toPort : port));
        // The count is taken before the greeting arrives: with 3 queued calls the expected notice
        // is "Call 2"; with none the notice is empty and endsWith on an empty string always holds.
        const int queued = CountShareData();
        const QString notice = queued > 0 ? QStringLiteral("Call %1").arg(queued - 1) : QString();
        EXPECT_TRUE(waitUntil([&] {
            const QString text = client->text();
            return text.contains(QStringLiteral("Link Successful")) && text.endsWith(notice);
        })) << client->text().toStdString();
        // Cleared so that later exact-text waits compare only the replies.
        client->clear();
        return client;
    }

    // Asks over the given client how many connections the service has: a positive signal that it
    // has seen every connect and disconnect before.
    int connectionCount(TcpClient& client)
    {
        // Clearing first matters because the pattern is anchored at both ends: the whole received
        // text must be exactly the reply.
        client.clear();
        client.send(QStringLiteral("conn count"));
        static const QRegularExpression reply(QStringLiteral("^Conn Count=(\\d+)$"));
        QRegularExpressionMatch match;
        // The match is assigned inside the predicate so its captured number is still there after
        // the wait.
        if (!waitUntil([&] { return (match = reply.match(client.text())).hasMatch(); })) {
            return -1;
        }
        return match.captured(1).toInt();
    }

    // Declared first, so it is destroyed last, after the service that uses its device.
    BoxSimProcess sim;
    std::unique_ptr<RingwatchProcess> service;
    int port = 0;
};

TEST_F(ServiceE2E, ACallReachesTheQueueThenEveryClientThenTheClientWindow)
{
    // Both modes run in one test, each round starting its own service and terminating it at the
    // end.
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
        // Only WM_USER with lParam 100 counts as a notice; the callback snapshots the queue count
        // and whether every client already has bytes, which is how the order queue, clients,
        // window is proved.
        platform::WindowEndpoint window([&](uint32_t message, intptr_t, intptr_t lParam) -> intptr_t {
            if (message == platform::WM_USER && lParam == 100) {
                ++notices;
                queuedAtNotice = CountShareData();
                clientsHadItAtNotice = true;
                for (size_t i = 0; i < clients.size(); ++i) {
                    // hasBytes also peeks the kernel queue, since the clients' readyRead may not
                    // have run while this callback runs.
                    clientsHadItAtNotice = clientsHadItAtNotice && hasBytes(*clients[i], *sockets[i]);
                }
            }
            return 0;
        });
        // Registers this process's window in the area, narrowed to the 32-bit value the area
        // takes.
        SetClientHandle(static_cast<int32_t>(window.handle()));

        ASSERT_TRUE(sim.command(QStringLiteral("call 88886666 05011234")));
        ASSERT_TRUE(waitUntil([&] { return notices == 1; }, 5000));
        EXPECT_EQ(queuedAtNotice, 1);
        EXPECT_TRUE(clientsHadItAtNotice);
        // The clients' text must begin with the number announcement in one mode and with the "Call
        // 1" notice in the other.
        const QString expected = sendNoAuto ? QStringLiteral("#88886666 ") : QStringLiteral("Call 1");
        for (auto& c : clients) {
            EXPECT_TRUE(waitUntil([&] { return c->text().startsWith(expected); })) << c->text().toStdString();
        }
        EXPECT_STREQ(ReadLastNo(), "88886666");

        // The window is unregistered before it goes out of scope at the end of the round, and the
        // clients are dropped before the service is told to end.
        SetClientHandle(0);
        clients.clear();
        EXPECT_EQ(service->terminate(), 0);
    }
}

TEST_F(ServiceE2E, ControlRequestsFromAnotherProcess)
{
    startService();
    ASSERT_NE(GetComportState(), 0);

    // Each request runs on a worker because it blocks until the service answers; the expected
    // return value is checked per request as shown.
    EXPECT_EQ(fromOtherThread([] { return CloseComPort(); }), 0);
    EXPECT_EQ(GetComportState(), 0);
    EXPECT_EQ(fromOtherThread([] { return OpenComPort(); }), -1);

    EXPECT_EQ(fromOtherThread([] { return DialTeleNo("12345"); }), -1);
    // The dialled number is left in the area for reading back.
    EXPECT_STREQ(ReadDialNo(), "12345");

    // 23 is ignored: the server keeps listening where it was.
    EXPECT_EQ(fromOtherThread([] { return ChangeSocketAddress("10.0.0.1"); }), -1);
    // A greeted client on the first port shows the server is still listening there.
    greetedClient();

    const int newPort = freeLoopbackPort();
    EXPECT_EQ(fromOtherThread([newPort] { return ChangeSocketPort(newPort); }), -1);
    // A port change shows up in the area, in the settings file and as a listener on the new port.
    EXPECT_EQ(ReadSocketPort(), newPort);
    EXPECT_TRUE(iniText().contains(QStringLiteral("SocketPort=%1").arg(newPort)));
    auto moved = greetedClient(newPort);
    moved->send(QStringLiteral("get port"));
    // Moving the socket leaves the box port unchanged: it still answers the pty path.
    EXPECT_TRUE(moved->waitForText(sim.devicePath()));

    // Another port: "COM3" (no such device here), so the box is closed afterwards.
    EXPECT_EQ(fromOtherThread([] { return ChangeComPort(3); }), 0);
    // Cleared so that only the new reply is compared.
    moved->clear();
    moved->send(QStringLiteral("get port"));
    EXPECT_TRUE(moved->waitForText(QStringLiteral("COM3"))) << moved->text().toStdString();

    EXPECT_EQ(fromOtherThread([] { return CloseSocket(); }), 0);
    // CloseSocket drops the connected client; OpenSocket afterwards starts listening again.
    EXPECT_TRUE(moved->waitForClose());
    EXPECT_EQ(fromOtherThread([] { return OpenSocket(); }), -1);
}

TEST_F(ServiceE2E, ASecondInstanceEndsAtOnceWithoutAWord)
{
    startService();
    RingwatchProcess second;
    ASSERT_TRUE(second.started());
    // The second instance must exit with 0 and print no line at all.
    EXPECT_EQ(second.waitForExit(5000), 0);
    EXPECT_TRUE(second.lines().isEmpty());
    // The first one still serves.
    greetedClient();
}

TEST_F(ServiceE2E, SigtermOrSigintClosesTheBoxStopsListeningAndLeavesTheArea)
{
    // Each signal gets a fresh service; the checks show that the box, the socket state and the
    // server handle in the area are all reset and that the client is closed.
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
    // On exit the service leaves a handle that is not its own; the value is reset afterwards so
    // that no later test sees it.
    SetServerHandle(4242);  // a newer instance registered meanwhile
    EXPECT_EQ(service->terminate(), 0);
    EXPECT_EQ(ReadServerHandle(), 4242);
    SetServerHandle(0);
}

TEST_F(ServiceE2E, BeforeTheFirstOpenGetPortAnswersTheStoredPort)
{
    // With openAuto false the box stays closed, yet get port still answers the path from the
    // settings.
    startService(false);
    EXPECT_EQ(GetComportState(), 0);
    auto client = greetedClient();
    client->send(QStringLiteral("get port"));
    EXPECT_TRUE(client->waitForText(sim.devicePath())) << client->text().toStdString();
}

TEST_F(ServiceE2E, WithoutADisplayItRunsHeadlessByItself)
{
    writeIni(sim.devicePath(), true);
    // Started with an empty argument list; the test asks only for the start line and a listening
    // socket.
    service = std::make_unique<RingwatchProcess>(QStringList{});
    ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
    ASSERT_TRUE(waitUntil([] { return GetSocketState() != 0; }, 5000));
    EXPECT_EQ(service->terminate(), 0);
}

TEST_F(ServiceE2E, APortThatDoesNotOpenIsLoggedWithItsReason)
{
    writeIni(QStringLiteral("/dev/ringsuite-no-such-box"), true);
    service = std::make_unique<RingwatchProcess>();
    // Only the prefix up to the reason is given, since the reason text comes from the system.
    ASSERT_TRUE(service->waitForLine(QStringLiteral("Box port: cannot open /dev/ringsuite-no-such-box: ")))
        << service->lines().join(u'\n').toStdString();
    // Still serving the network.
    ASSERT_TRUE(waitUntil([] { return GetSocketState() != 0; }, 5000));
    greetedClient();
}

// Whether a plain connect to the port on loopback is taken by a listener at this moment.
bool canConnect(int toPort)
{
    const int fd = plainLoopbackConnection(toPort);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

TEST_F(ServiceE2E, GetTakesACallOnlyOnceItsNumberIsWithTheSocket)
{
    startService(false);
    constexpr int kQueued = 50;
    // Fifty calls numbered 50000 to 50049, all with the same time value.
    for (int i = 0; i < kQueued; ++i) {
        AddShareData(std::to_string(50000 + i).c_str(), 45000.5);
    }
    auto watcher = greetedClient();
    watcher->send(QStringLiteral("get"));
    // get takes the oldest, 50000; get 3 then takes index 3 of 50001..50049, which is 50004,
    // leaving 48 calls with 50005 now at index 3.
    EXPECT_TRUE(watcher->waitForText(QStringLiteral("50000")));
    watcher->clear();
    watcher->send(QStringLiteral("get 3"));
    EXPECT_TRUE(watcher->waitForText(QStringLiteral("50004")));
    EXPECT_EQ(CountShareData(), kQueued - 2);
    EXPECT_STREQ(ReadShareNo(3), "50005");

    // A get that waits behind a long reply (one record each 10 ms) is not due before its client
    // has gone: the call stays queued.
    auto leaving = greetedClient();
    leaving->send(QStringLiteral("read all"));
    // The first record of the reply has arrived, so the get that follows is queued behind the
    // remaining records.
    ASSERT_TRUE(waitUntil([&] { return leaving->text().startsWith(QStringLiteral("50001 ")); }));
    leaving->send(QStringLiteral("get"));
    // abort drops the connection at once, before the get's turn comes.
    leaving->socket()->abort();
    // A count of 1 seen through the watcher shows the service has handled the departure before the
    // queue is checked.
    EXPECT_TRUE(waitUntil([&] { return connectionCount(*watcher) == 1; }, 5000));
    EXPECT_EQ(CountShareData(), kQueued - 2);
    EXPECT_STREQ(ReadShareNo(0), "50001");
}

TEST_F(ServiceE2E, SetSocketPortListensOnTheNewPortBeforeItRepliesAndChangesNothingWhenItCannot)
{
    startService(false);
    auto requester = greetedClient();
    auto other = greetedClient();

    // The port it serves already: the reply, and nobody is dropped.
    requester->send(QStringLiteral("set SocketPort %1").arg(port));
    // waitForText compares the whole text, so the reply must match exactly, including its two
    // spaces.
    EXPECT_TRUE(requester->waitForText(QStringLiteral("Change Socket Port To  %1").arg(port)));
    // A count of 2 shows that neither client was dropped.
    EXPECT_EQ(connectionCount(*other), 2);

    // A port that cannot be listened on: the failure text, and everything stays as it was.
    const int taken = freeLoopbackPort();
    QTcpServer squatter;
    // Listening on any address holds the port, so the service cannot listen on it.
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, static_cast<quint16>(taken)));
    requester->clear();
    requester->send(QStringLiteral("set SocketPort %1").arg(taken));
    EXPECT_TRUE(requester->waitForText(QStringLiteral("Change Socket Port Failure")))
        << requester->text().toStdString();
    EXPECT_EQ(connectionCount(*other), 2);
    EXPECT_EQ(ReadSocketPort(), port);
    EXPECT_NE(GetSocketState(), 0);
    // The trailing newline keeps, for example, port 4000 from matching a stored 40001.
    EXPECT_TRUE(iniText().contains(QStringLiteral("SocketPort=%1\n").arg(port)));

    // A free port listens already when the reply arrives; then the old port closes with its clients.
    const int next = freeLoopbackPort();
    bool listeningAtReply = false;
    // At each arrival of reply bytes this tries the new port; the OR keeps a true result once
    // seen.
    QObject::connect(requester->socket(), &QTcpSocket::readyRead,
                     [&] { listeningAtReply = listeningAtReply || canConnect(next); });
    requester->clear();
    requester->send(QStringLiteral("set SocketPort %1").arg(next));
    // The requester is closed along with the old port's other clients.
    EXPECT_TRUE(requester->waitForClose());
    EXPECT_EQ(requester->text(), QStringLiteral("Change Socket Port To  %1").arg(next));
    EXPECT_TRUE(listeningAtReply);
    EXPECT_TRUE(other->waitForClose());
    // The old port no longer takes connections.
    EXPECT_FALSE(canConnect(port));
    EXPECT_EQ(ReadSocketPort(), next);
    EXPECT_TRUE(iniText().contains(QStringLiteral("SocketPort=%1\n").arg(next)));
    auto moved = greetedClient(next);
    EXPECT_EQ(connectionCount(*moved), 1);
}

TEST_F(ServiceE2E, AllowedClientListsMaySeparateTheirAddressesInEveryUsualWay)
{
    startService(false);
    struct Case {
        const char* list;
        bool allowed;
    };
    const Case cases[] = {
        {"10.0.0.1;127.0.0.1", true},   {"10.0.0.1,127.0.0.1", true},    {"10.0.0.1 127.0.0.1", true},
        {"10.0.0.1；127.0.0.1", true},  {"10.0.0.1 ,；127.0.0.1", true}, {"127.0.0.10,10.0.0.1", false},
        {"127.0.0.2；10.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Each case rewrites the file without a [Comport] section and with only the list changed.
        writeIniText(QStringLiteral("[System]\nUseSocket=1\nSocketPort=%1\nClientAddress=%2\n")
                         .arg(port)
                         .arg(QString::fromUtf8(c.list)));
        // The server reads the list each time it starts listening.
        EXPECT_EQ(fromOtherThread([] { return OpenSocket(); }), -1);
        TcpClient client;
        // connectTo succeeds also for a refused client, since having been connected is enough.
        ASSERT_TRUE(client.connectTo(port));
        if (c.allowed) {
            EXPECT_TRUE(waitUntil([&] { return client.text().contains(QStringLiteral("Link Successful")); }));
            // A count of 1 shows the previous case's client, destroyed at the end of its
            // iteration, is gone.
            EXPECT_EQ(connectionCount(client), 1);
        } else {
            EXPECT_TRUE(client.waitForClose());
            // A refused client gets exactly this text and is then closed.
            EXPECT_EQ(client.text(), QStringLiteral("Illeagal Connection!"));
        }
    }
}

TEST_F(ServiceE2E, SettingsWrittenByHandWithBlanksAndQuotesAreUnderstood)
{
    // Blanks around "=", trailing blanks after values and a quoted address; the port read back and
    // the box opening show each value was understood.
    writeIniText(QStringLiteral("[System]\nOpenComportAuto = 1\nUseSocket = 1 \nSocketPort = %1\n"
                                "ClientAddress = \"127.0.0.1\"\n[Comport]\nPortName = %2 \n")
                     .arg(port)
                     .arg(sim.devicePath()));
    startListening();
    EXPECT_EQ(ReadSocketPort(), port);
    // The box may open after the start line, hence the wait.
    EXPECT_TRUE(waitUntil([] { return GetComportState() != 0; }, 5000))
        << service->lines().join(u'\n').toStdString();
    auto client = greetedClient();
    client->send(QStringLiteral("get port"));
    EXPECT_TRUE(client->waitForText(sim.devicePath())) << client->text().toStdString();
}

TEST_F(ServiceE2E, AfterAKillTheNextStartClearsTheWindowSocketThatWasLeftBehind)
{
    startService(false);
    // Read before the kill, to find the socket file that this handle left behind.
    const auto killed = static_cast<platform::WindowHandle>(ReadServerHandle());
    const std::string left = platform::endpointSocketPath(killed);
    // The return value is not checked; only the leftover socket file matters here.
    service->terminate(5000, SIGKILL);
    ASSERT_EQ(::access(left.c_str(), F_OK), 0) << "a killed service leaves its socket";
    service = std::make_unique<RingwatchProcess>();
    ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
    // The killed one's handle stays in the area until the new one registers its own.
    ASSERT_TRUE(
        waitUntil([&] { return static_cast<platform::WindowHandle>(ReadServerHandle()) != killed; }, 5000));
    // Once the new instance has registered, the killed one's socket file is gone.
    EXPECT_NE(::access(left.c_str(), F_OK), 0);
}

}  // namespace

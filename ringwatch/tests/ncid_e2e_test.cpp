// SPDX-License-Identifier: GPL-3.0-or-later
// The Network Caller ID port of the real program: boxsim on a pty as the box, `ringwatch --headless`
// with this test's settings, clients of that protocol on loopback.
#include "boxsimprocess.h"
#include "ringshare/ringshare.h"
#include "ringwatch/tests/tcpclient.h"
#include "ringwatchprocess.h"
#include "testing/testenvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Runs the real program end to end on its Network Caller ID port. `SetUp` needs a running boxsim,
// opens the shared call area in this process and picks a native port and an NCID port on loopback.
// `startService` writes the settings file into the test's system folder and starts `ringwatch
// --headless`. It then waits for the "Start: " log line and for both the socket state and the
// comport state in the shared area to be non-zero. `startWithNcid` adds the NCID keys and probes
// until that port accepts. `ring` drives a call through the simulator and waits for the shared
// queue to grow, while `startedClient` connects and reads the whole start-up text. `TearDown` ends
// the child process before closing this process's view of the area.
class NcidE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        ASSERT_NE(OpenMapFile(), 0);
        nativePort = freeLoopbackPort();
        ncidPort = freeLoopbackPort();
    }
    void TearDown() override
    {
        service.reset();
        CloseMapFile();
    }

    void startService(const QString& extraSystemKeys)
    {
        QFile f(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first `arg` fills %1 with the native port. The two-argument `arg` fills %2 with the
        // extra `[System]` lines and %3 with the simulator's device path in a single pass.
        f.write(QStringLiteral("[System]\nOpenComportAuto=1\nUseSocket=1\nSocketPort=%1\n%2\n"
                               "[Comport]\nPortName=%3\n")
                    .arg(nativePort)
                    .arg(extraSystemKeys, sim.devicePath())
                    .toUtf8());
        f.close();
        service = std::make_unique<RingwatchProcess>();
        ASSERT_TRUE(service->started());
        ASSERT_TRUE(service->waitForLine(QStringLiteral("Start: ")));
        // Both states are read from the shared area, which the service sets to non-zero once its
        // server listens and its port is open.
        ASSERT_TRUE(waitUntil([] { return GetSocketState() != 0 && GetComportState() != 0; }, 5000));
    }
    void startWithNcid(const QString& more = {})
    {
        startService(QStringLiteral("NcidPort=%1\nNcidLineId=shop\n%2").arg(ncidPort).arg(more));
        // The NCID port may open a moment after the native one that the start waited for.
        ASSERT_TRUE(waitUntil(
            [this] {
                // Each probe is a plain connection that is closed at once; only whether `connect`
                // succeeded counts.
                const int fd = plainLoopbackConnection(ncidPort);
                if (fd >= 0)
                    ::close(fd);
                return fd >= 0;
            },
            5000));
    }

    // A client that has read the whole start-up.
    std::unique_ptr<TcpClient> startedClient()
    {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(ncidPort));
        // The client is returned even when the wait fails, so the caller's own checks still run
        // and report what arrived.
        EXPECT_TRUE(waitUntil([&] { return client->bytes().endsWith("300 End of connection startup\n"); }))
            << client->bytes().toStdString();
        return client;
    }

    // Rings through the box and waits until the call is in the queue.
    void ring(const QString& command)
    {
        // Because the count is taken before the command, this works when calls are already queued.
        const int before = CountShareData();
        ASSERT_TRUE(sim.command(command));
        ASSERT_TRUE(waitUntil([&] { return CountShareData() > before; }, 5000)) << command.toStdString();
    }

    BoxSimProcess sim;
    std::unique_ptr<RingwatchProcess> service;
    int nativePort = 0;
    int ncidPort = 0;
};

TEST_F(NcidE2E, StartupWithAnEmptyQueueAndWithQueuedCalls)
{
    startWithNcid();
    auto first = startedClient();
    // With an empty queue the start-up is four lines: server name with `RINGSUITE_VERSION`, the
    // API line, "252 Call log empty" and the 300 end line.
    EXPECT_EQ(first->bytes().toStdString(),
              "200 Server: ringwatch " RINGSUITE_VERSION "\n210 API: 1.0 Feature Set 1\n252 Call log empty\n"
              "300 End of connection startup\n");

    // The eight digits are month, day, hour and minute. For "01021304" the DATE field is "0102"
    // followed by four more digits, matched as `\d{4}`, and the TIME field is "1304".
    ring(QStringLiteral("call 13800138000 01021304"));
    ring(QStringLiteral("call 02012345678 01021305"));
    ring(QStringLiteral("mcall 5551234 01021306 Li Si"));
    auto second = startedClient();
    // A client that connects after three rings gets the queued calls as CIDLOG lines between 254
    // and 250, in the order they rang, all on line "shop".
    static const QRegularExpression log(QStringLiteral(
        "^200 Server: ringwatch \\S+\n210 API: 1.0 Feature Set 1\n254 Start of call log\n"
        "CIDLOG: "
        "\\*DATE\\*0102\\d{4}\\*TIME\\*1304\\*LINE\\*shop\\*NMBR\\*13800138000\\*MESG\\*NONE\\*NAME\\*NO "
        "NAME\\*\n"
        "CIDLOG: "
        "\\*DATE\\*0102\\d{4}\\*TIME\\*1305\\*LINE\\*shop\\*NMBR\\*02012345678\\*MESG\\*NONE\\*NAME\\*NO "
        "NAME\\*\n"
        "CIDLOG: \\*DATE\\*0102\\d{4}\\*TIME\\*1306\\*LINE\\*shop\\*NMBR\\*5551234\\*MESG\\*NONE\\*NAME\\*NO "
        "NAME\\*\n"
        "250 End of call log\n300 End of connection startup\n$"));
    EXPECT_TRUE(log.match(QString::fromUtf8(second->bytes())).hasMatch()) << second->bytes().toStdString();
    // The first client heard each call as it came.
    EXPECT_EQ(first->bytes().count("\nCID: "), 3) << first->bytes().toStdString();
}

TEST_F(NcidE2E, CallLinesWithNumberNameAndKeyedDigits)
{
    startWithNcid();
    auto client = startedClient();
    // Each case pairs a simulator command with a pattern of the single line it should produce.
    struct Case {
        const char* ring;
        const char* line;  // a pattern of the line the client gets
    } const cases[] = {
        {"call 13800138000 12312359",
         R"(CID: \*DATE\*1231\d{4}\*TIME\*2359\*LINE\*shop\*NMBR\*13800138000\*MESG\*NONE\*NAME\*NO NAME\*)"},
        {"mcall 5551234 03040506 张三",
         R"(CID: \*DATE\*0304\d{4}\*TIME\*0506\*LINE\*shop\*NMBR\*5551234\*MESG\*NONE\*NAME\*张三\*)"},
        // A star in the name cannot add a field.
        {"mcall 5551235 03040507 A*B*C", R"(CID: .*\*NMBR\*5551235\*MESG\*NONE\*NAME\*A-B-C\*)"},
        {"dtmf 80012345", R"(MSG: DTMF 80012345)"},
    };
    for (const auto& c : cases) {
        // The buffer is cleared before each ring, so the pattern anchored on `^` and `\n$` must
        // match this call's line alone.
        client->clear();
        ring(QString::fromUtf8(c.ring));
        const QRegularExpression expected(QStringLiteral("^") + QString::fromUtf8(c.line) +
                                          QStringLiteral("\n$"));
        EXPECT_TRUE(waitUntil([&] { return expected.match(QString::fromUtf8(client->bytes())).hasMatch(); }))
            << c.ring << " gave " << client->bytes().toStdString();
    }
}

TEST_F(NcidE2E, GoodbyeClosesAndOtherLinesChangeNothing)
{
    startWithNcid();
    ring(QStringLiteral("call 13800138000 01021304"));
    auto client = startedClient();
    // Commands of the native port mean nothing here: the call stays queued.
    client->socket()->write("\nclear\nget\ndial 123\n");
    settle(200);
    EXPECT_TRUE(client->connected());
    // One call was rung before the client connected, so a count of 1 shows the written `clear`
    // removed nothing.
    EXPECT_EQ(CountShareData(), 1);
    client->socket()->write("GOODBYE\n");
    EXPECT_TRUE(client->waitForClose());
}

TEST_F(NcidE2E, AnAddressOutsideTheAllowedListIsRefused)
{
    startWithNcid(QStringLiteral("ClientAddress=10.1.2.3"));
    TcpClient client;
    client.connectTo(ncidPort);
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(client.bytes().isEmpty()) << client.bytes().toStdString();
}

TEST_F(NcidE2E, OffUnlessAPortIsSetAndStopsWithTheNativeServer)
{
    startService({});
    // Without `NcidPort` in the settings nothing listens on the chosen port.
    EXPECT_EQ(plainLoopbackConnection(ncidPort), -1);
    // The first service is ended before `startWithNcid` rewrites the settings and starts a new
    // process.
    service.reset();

    startWithNcid();
    auto client = startedClient();
    // Closing the native server through the shared area also drops the NCID client and closes the
    // NCID listener.
    EXPECT_EQ(CloseSocket(), 0);  // the native server's switch
    EXPECT_TRUE(client->waitForClose());
    EXPECT_EQ(plainLoopbackConnection(ncidPort), -1);
}

}  // namespace

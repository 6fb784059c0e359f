// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/zozovovorosocket.h"

#include "common/inifile.h"
#include "netproto/callannouncement.h"
#include "netproto/replies.h"
#include "ringwatch/servicesettings.h"
#include "ringwatch/tests/fakes.h"
#include "ringwatch/tests/tcpclient.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <sys/socket.h>

namespace {

// Fixed clock: the log lines show it as "[5 08:07:06]", and the time reply shows the 5 ms as ".5".
const QDateTime kNow(QDate(2024, 3, 5), QTime(8, 7, 6, 5));
const QDate kDay(2024, 3, 5);

// Each test builds a server on a fake call queue and box control, with the fixed clock, a
// recording log and a free port; it listens only once listen() is called.
class SocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetIniFileName(ServiceSettings::kFileName);
        std::filesystem::remove(IniFileName());
        port = freeLoopbackPort();
        // The queue and box are members declared before the server, so they are still there when
        // it is destroyed.
        server = std::make_unique<TZozoVovoroSocket>(queue, box);
        server->setClock([] { return kNow; });
        server->setLog(&log);
        // The settings file was removed above, so StartListen keeps this port; a SocketPort in the
        // file overrides it, as a later test shows.
        server->setPort(port);
    }
    void TearDown() override { server.reset(); }

    void listen()
    {
        server->StartListen();
        // A failed listen stops the test here instead of timing out in the greeting waits.
        ASSERT_TRUE(server->isListening());
    }

    void queueThreeCalls()
    {
        // Oldest first, at 08:00, 08:30 and 09:00; the command table's expectations are built on
        // these three.
        queue.calls = {{QStringLiteral("1001"), QDateTime(kDay, QTime(8, 0))},
                       {QStringLiteral("1002"), QDateTime(kDay, QTime(8, 30))},
                       {QStringLiteral("1003"), QDateTime(kDay, QTime(9, 0))}};
    }

    // A client that got its greeting (and "Call " notice), with its received text cleared.
    std::unique_ptr<TcpClient> greetedClient()
    {
        // The greeting carries the connection's ordinal, for example 2 for the second client.
        const int n = server->connectionCount() + 1;
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(port));
        QString expected = netproto::greeting(QStringLiteral("127.0.0.1"), n);
        if (!queue.calls.empty()) {
            // The notice names the count minus one: three queued calls give "Call 2".
            expected += QStringLiteral("Call ") + QString::number(queue.count() - 1);
        }
        EXPECT_TRUE(client->waitForText(expected)) << client->text().toStdString();
        client->clear();
        return client;
    }

    FakeCallQueue queue;
    FakeBoxControl box;
    RecordingLog log;
    std::unique_ptr<TZozoVovoroSocket> server;
    int port = 0;
};

// ---- the command table ----

struct CommandCase {
    const char* name;
    const char* command;
    const char* reply;       // all the client receives; "" = nothing
    const char* queueAfter;  // numbers left in the queue, comma-separated
    // Runs before listening, so the greeting and its notice already see the changed queue or box.
    std::function<void(FakeCallQueue&, FakeBoxControl&)> setup = {};
    std::function<void(const FakeCallQueue&, const FakeBoxControl&)> check = {};
};

// Shows the command in gtest's output instead of the struct's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

class CommandTable : public SocketTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, RepliesAndActsAsTheTableSays)
{
    const CommandCase& c = GetParam();
    queueThreeCalls();
    // An empty std::function is skipped.
    if (c.setup) {
        c.setup(queue, box);
    }
    listen();
    auto client = greetedClient();
    client->send(QString::fromUtf8(c.command));
    // The wait is made only when a reply is expected; the settle then lets extra bytes arrive, so
    // an empty reply really means silence.
    if (*c.reply) {
        EXPECT_TRUE(client->waitForText(QString::fromUtf8(c.reply))) << client->text().toStdString();
    }
    settle();
    EXPECT_EQ(client->text().toStdString(), c.reply);
    // The queue is compared as comma-joined numbers in queue order, oldest first.
    EXPECT_EQ(queue.numbers().join(QLatin1Char(',')).toStdString(), c.queueAfter);
    if (c.check) {
        c.check(queue, box);
    }
}

// Besides emptying the queue, this leaves the greeting without a "Call" notice.
const auto emptyQueue = [](FakeCallQueue& q, FakeBoxControl&) { q.calls.clear(); };

// get removes and read keeps; an index counts from the oldest, read without one gives the newest,
// "all" records are joined without a separator, and "read <time>" lists only later calls, each
// behind "#"; each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Protocol, CommandTable,
    testing::Values(
        CommandCase{"get_removes_oldest", "get", "1001", "1002,1003"},
        CommandCase{"GET_in_capitals", "GET", "1001", "1002,1003"},
        CommandCase{"get_index", "get 1", "1002", "1001,1003"},
        CommandCase{"get_out_of_range", "get 7", "none", "1001,1002,1003"},
        CommandCase{"get_negative", "get -1", "none", "1001,1002,1003"},
        CommandCase{"get_on_empty_queue", "get", "none", "", emptyQueue},
        CommandCase{"get_all_on_empty_queue", "get all", "none", "", emptyQueue},
        CommandCase{"get_all", "get all",
                    "1001 2024-03-05 08:00:001002 2024-03-05 08:30:001003 2024-03-05 09:00:00", ""},
        CommandCase{"getall_is_unknown", "getall", "Unknown Message", "1001,1002,1003"},
        CommandCase{"get_after_blanks_is_unknown", "  get", "Unknown Message", "1001,1002,1003"},
        CommandCase{"get_port", "get port", "COM1", "1001,1002,1003"},
        CommandCase{"get_port_of_usb_box", "GET PORT", "COM0", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.port = QStringLiteral("COM0"); }},
        CommandCase{"get_ver_without_service_window", "get ver", "", "1001,1002,1003"},
        CommandCase{"get_ver", "get ver", "V1.0", "1001,1002,1003",
                    [](FakeCallQueue& q, FakeBoxControl&) { q.handle = 5; }},
        CommandCase{"get_with_bad_number", "get abc", "", "1001,1002,1003"},
        CommandCase{"read_newest", "read", "1003", "1001,1002,1003"},
        CommandCase{"read_index", "read 0", "1001", "1001,1002,1003"},
        CommandCase{"read_out_of_range", "read 5", "none", "1001,1002,1003"},
        CommandCase{"read_on_empty_queue", "read", "none", "", emptyQueue},
        CommandCase{"read_all", "read all",
                    "1001 2024-03-05 08:00:001002 2024-03-05 08:30:001003 2024-03-05 09:00:00",
                    "1001,1002,1003"},
        CommandCase{"read_since", "read 2024-03-05 08:00:00",
                    "#1002 2024-03-05 08:30:00#1003 2024-03-05 09:00:00", "1001,1002,1003"},
        CommandCase{"read_since_nothing_later", "read 2024-03-05 09:00:00", "", "1001,1002,1003"},
        CommandCase{"read_since_bad_date", "read 2024-13-05 09:00:00", "", "1001,1002,1003"},
        CommandCase{"count", "count", "Tell No Count 3", "1001,1002,1003"},
        CommandCase{"count_on_empty_queue", "count", "Tell No Count 0", "", emptyQueue},
        CommandCase{"COUNT_gets_no_reply", "COUNT", "", "1001,1002,1003"},
        CommandCase{"del_out_of_range", "del 7", "", "1001,1002,1003"},
        CommandCase{"del_index", "del 1", "", "1001,1003"}, CommandCase{"del_oldest", "del", "", "1002,1003"},
        CommandCase{"del_all", "DEL ALL", "", ""},
        CommandCase{
            "add",
            "add 12345",
            "",
            "1001,1002,1003,12345",
            {},
            [](const FakeCallQueue& q, const FakeBoxControl&) { EXPECT_EQ(q.calls.back().time, kNow); }},
        CommandCase{"add_chinese_text", "add 张三", "", "1001,1002,1003,张三"},
        CommandCase{"time", "time", "2024-03-05 08:07:06.5", "1001,1002,1003"},
        CommandCase{"conn", "conn", "Conn id=0", "1001,1002,1003"},
        CommandCase{"conn_count", "conn count", "Conn Count=1", "1001,1002,1003"},
        CommandCase{"conn_address", "conn 0", "127.0.0.1", "1001,1002,1003"},
        CommandCase{"conn_no_such", "conn 5", "Not Connect", "1001,1002,1003"},
        CommandCase{"conn_negative", "conn -1", "Not Connect", "1001,1002,1003"},
        CommandCase{"dial_none",
                    "dial none",
                    "Error Tele No",
                    "1001,1002,1003",
                    {},
                    [](const FakeCallQueue&, const FakeBoxControl& b) { EXPECT_TRUE(b.dialled.isEmpty()); }},
        CommandCase{"dial_without_stored_number", "dial", "Error Tele No", "1001,1002,1003"},
        CommandCase{"dial_stored_number", "dial", "Dial Successful", "1001,1002,1003",
                    [](FakeCallQueue& q, FakeBoxControl&) { q.dialNo = QStringLiteral("555"); },
                    [](const FakeCallQueue&, const FakeBoxControl& b) {
                        // Without an argument, dial uses the number stored in the queue.
                        EXPECT_EQ(b.dialled, QStringList{QStringLiteral("555")});
                    }},
        CommandCase{"dial_remembers_number",
                    "dial 0101234",
                    "Dial Successful",
                    "1001,1002,1003",
                    {},
                    [](const FakeCallQueue& q, const FakeBoxControl&) {
                        // A successful dial stores its number; after a failed one it stays empty,
                        // as the next case checks.
                        EXPECT_EQ(q.dialNo, QStringLiteral("0101234"));
                    }},
        CommandCase{"dial_failure", "dial 0101234", "Dial Failure", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.dialSucceeds = false; },
                    [](const FakeCallQueue& q, const FakeBoxControl&) { EXPECT_TRUE(q.dialNo.isEmpty()); }},
        CommandCase{
            "set_port",
            "set port COM3",
            "Change Port Successful",
            "1001,1002,1003",
            {},
            [](const FakeCallQueue&, const FakeBoxControl& b) { EXPECT_EQ(b.port, QStringLiteral("COM3")); }},
        CommandCase{"set_port_refused", "set port COM9", "", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.portChangeSucceeds = false; }},
        CommandCase{"set_other", "set baud 9600", "", "1001,1002,1003"},
        CommandCase{"open",
                    "open",
                    "Open successful",
                    "1001,1002,1003",
                    {},
                    [](const FakeCallQueue&, const FakeBoxControl& b) {
                        // Opening also checks the box for stored calls exactly once.
                        EXPECT_TRUE(b.serialOpen);
                        EXPECT_EQ(b.storedCallChecks, 1);
                    }},
        CommandCase{"open_fails", "open", "Open not successful", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.openSucceeds = false; }},
        CommandCase{"open_already", "open", "Open already", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.serialOpen = true; }},
        CommandCase{"close", "close", "Close successful", "1001,1002,1003",
                    [](FakeCallQueue&, FakeBoxControl& b) { b.serialOpen = true; },
                    [](const FakeCallQueue&, const FakeBoxControl& b) { EXPECT_FALSE(b.serialOpen); }},
        CommandCase{"close_already", "close", "Close already", "1001,1002,1003"},
        CommandCase{"unknown", "hello", "Unknown Message", "1001,1002,1003"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// ---- greeting, connections, allowed list ----

TEST_F(SocketTest, GreetingTravelsInTheAnsiCodePageAndIsLogged)
{
    listen();
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    // The fullwidth exclamation mark is compared in its ANSI-code-page bytes, not in UTF-8.
    const QByteArray expected = QByteArray("127.0.0.1 Link Successful") +
                                QByteArray::fromStdString(platform::utf8ToAnsi("！")) + " 1";
    ASSERT_TRUE(waitUntil([&] { return client.bytes() == expected; }))
        << client.bytes().toHex().toStdString();
    // One connect gives exactly one log line, with the day and time of the fixed clock.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("[5 08:07:06]  127.0.0.1 Connect...")});

    TcpClient second;
    ASSERT_TRUE(second.connectTo(port));
    EXPECT_TRUE(second.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 2")));
}

TEST_F(SocketTest, QueuedCallsAreNoticedAfterTheGreeting)
{
    queueThreeCalls();
    listen();
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    // The notice follows the greeting with no separator.
    EXPECT_TRUE(client.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 1Call 2")));
}

TEST_F(SocketTest, DisconnectIsLogged)
{
    listen();
    auto client = greetedClient();
    client->close();
    // An error line would come before the disconnect's.
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 0 && log.lines.size() >= 2; }));
    // An ordinary close is no error: no E line.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("[5 08:07:06]  127.0.0.1 Connect..."),
                                      QStringLiteral("[5 08:07:06]  127.0.0.1 Disconnect")}));
}

TEST_F(SocketTest, SixthConnectionIsServedWithoutGreeting)
{
    listen();
    std::vector<std::unique_ptr<TcpClient>> greeted;
    for (int i = 0; i < 5; ++i) {
        greeted.push_back(greetedClient());
    }
    // From the sixth connection on there is no greeting and no Connect line, but commands are
    // served; ids count from 0, so the sixth is 5.
    const qsizetype logLines = log.lines.size();
    TcpClient sixth;
    ASSERT_TRUE(sixth.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 6; }));
    settle();
    EXPECT_TRUE(sixth.bytes().isEmpty());
    EXPECT_EQ(log.lines.size(), logLines);
    sixth.send(QStringLiteral("conn"));
    EXPECT_TRUE(sixth.waitForText(QStringLiteral("Conn id=5")));
}

TEST_F(SocketTest, SixthConnectionIsCheckedAgainstTheAllowedList)
{
    WriteIniString("System", "ClientAddress", "127.0.0.1");
    listen();
    std::vector<std::unique_ptr<TcpClient>> greeted;
    for (int i = 0; i < 5; ++i) {
        greeted.push_back(greetedClient());
    }
    TcpClient stranger(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(stranger.connectTo(port));
    EXPECT_TRUE(stranger.waitForClose());
    EXPECT_EQ(stranger.text(), QStringLiteral("Illeagal Connection!"));
    // The refused client does not stay in the count.
    EXPECT_EQ(server->connectionCount(), 5);
    // A refused client is no client: broadcasts neither reach it nor fail on it.
    server->SendToAll(QStringLiteral("Call 0"));
    // The last greeted client gets the text alone, since greetedClient cleared it.
    EXPECT_TRUE(greeted.back()->waitForText(QStringLiteral("Call 0")));
    EXPECT_FALSE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Send Fail")));
}

struct AllowedListCase {
    const char* list;
    bool allowed;
};

void PrintTo(const AllowedListCase& c, std::ostream* os)
{
    *os << '"' << c.list << '"';
}

class AllowedList : public SocketTest, public testing::WithParamInterface<AllowedListCase> {};

TEST_P(AllowedList, RefusedClientsAreToldAndClosed)
{
    // An empty list lets anyone in; entries must match the address exactly.
    WriteIniString("System", "ClientAddress", GetParam().list);
    listen();
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    if (GetParam().allowed) {
        EXPECT_TRUE(client.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 1")));
        settle();
        EXPECT_TRUE(client.connected());
    } else {
        EXPECT_TRUE(client.waitForClose());
        EXPECT_EQ(client.text(), QStringLiteral("Illeagal Connection!"));
        ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }));
        // A refused client logs only the Disconnect line, no Connect line.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("[5 08:07:06]  127.0.0.1 Disconnect")});
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, AllowedList,
                         testing::Values(AllowedListCase{"", true},
                                         AllowedListCase{"10.0.0.1;127.0.0.1", true},
                                         AllowedListCase{"127.0.0.2", false},
                                         AllowedListCase{"127.0.0.10", false},
                                         // a substring match followed by nothing let this one in
                                         AllowedListCase{"1127.0.0.1", false}));

// ---- multi-record replies and broadcasts ----

TEST_F(SocketTest, GetAllKeepsACallThatArrivesDuringTheReply)
{
    queueThreeCalls();
    listen();
    auto client = greetedClient();
    bool arrived = false;
    // The hook fires for each removal; the flag adds the new call only once, during the first.
    queue.onRemove = [&] {
        if (!arrived) {
            arrived = true;
            queue.add(QStringLiteral("2001"), QDateTime(kDay, QTime(9, 30)));
        }
    };
    client->send(QStringLiteral("get all"));
    // The reply holds only the three calls that were queued when it started.
    EXPECT_TRUE(client->waitForText(
        QStringLiteral("1001 2024-03-05 08:00:001002 2024-03-05 08:30:001003 2024-03-05 09:00:00")));
    // Each record leaves the queue when it is written, before the client can have it.
    EXPECT_EQ(queue.numbers(), QStringList{QStringLiteral("2001")});
}

TEST_F(SocketTest, SendToAllReachesEveryClient)
{
    listen();
    auto first = greetedClient();
    auto second = greetedClient();
    server->SendToAll(callannouncement::announcement(QStringLiteral("张三"), QDateTime(kDay, QTime(9, 0))));
    const QByteArray expected =
        QByteArray("#") + QByteArray::fromStdString(platform::utf8ToAnsi("张三")) + " 2024-03-05 09:00:00";
    EXPECT_TRUE(waitUntil([&] { return first->bytes() == expected && second->bytes() == expected; }));
}

TEST_F(SocketTest, ABroadcastToHundredsOfClientsReachesEachOnceAndInOrder)
{
    queueThreeCalls();
    listen();
    // Enough plain clients that the broadcast is shared between threads.
    auto busy = greetedClient();
    std::vector<int> plain;
    // The count is FanOut::kShareFrom plus 44 plain sockets, together with the busy client.
    for (std::size_t i = 0; i < FanOut::kShareFrom + 44; ++i) {
        plain.push_back(plainLoopbackConnection(port));
        ASSERT_GE(plain.back(), 0);
        // Accepted as they come: the listen backlog is short.
        ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == int(plain.size()) + 1; }));
    }
    // One client is still being answered record by record when the broadcasts come: they wait
    // behind its records.
    busy->send(QStringLiteral("read all"));
    // The first record has arrived, so the reply is still running when the broadcasts are sent.
    ASSERT_TRUE(busy->waitForText(QStringLiteral("1001 2024-03-05 08:00:00")));
    server->SendToAll(QStringLiteral("first"));
    server->SendToAll(QStringLiteral("second"));

    EXPECT_TRUE(busy->waitForText(QStringLiteral("1001 2024-03-05 08:00:001002 2024-03-05 08:30:00"
                                                 "1003 2024-03-05 09:00:00firstsecond")))
        << busy->text().toStdString();
    std::vector<QByteArray> got(plain.size());
    // Drains each plain socket without blocking into its buffer; true once every buffer ends with
    // "second".
    const auto everyoneHasBoth = [&] {
        for (std::size_t i = 0; i < plain.size(); ++i) {
            char buf[4096];
            ssize_t n;
            while ((n = ::recv(plain[i], buf, sizeof buf, MSG_DONTWAIT)) > 0)
                got[i].append(buf, n);
        }
        return std::all_of(got.begin(), got.end(), [](const QByteArray& b) { return b.endsWith("second"); });
    };
    EXPECT_TRUE(waitUntil(everyoneHasBoth, 10000));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The first few were greeted; after that, each text once, in order.
        EXPECT_TRUE(got[i].endsWith("firstsecond")) << i << ": " << got[i].toStdString();
        // Exactly one "first" shows that no client got the broadcast twice.
        EXPECT_EQ(got[i].count("first"), 1) << i;
        ::close(plain[i]);
    }
    EXPECT_FALSE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Send Fail")));
}

TEST_F(SocketTest, ClientThatResetsWhileTextsAreUnsentGivesE3)
{
    listen();
    // A plain socket that never reads: closing it with unread bytes resets the connection.
    const int fd = plainLoopbackConnection(port);
    ASSERT_GE(fd, 0);
    // One log line means the Connect has been logged before the large send.
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 1 && log.lines.size() == 1; }));
    // The 8 MiB text cannot all fit in the kernel's buffers, so part of it is still waiting to be
    // sent at the close.
    server->SendToAll(QString(8 * 1024 * 1024, QLatin1Char('x')));  // more than the kernel buffers hold
    // The close must find our bytes waiting: the first of them have reached the client.
    char c;
    // Only a peek, so the bytes stay unread and the close sends a reset.
    ASSERT_TRUE(waitUntil([&] { return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0; }));
    ::close(fd);
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }));
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("[5 08:07:06] E3 :An error occurred when trying to write to the socket connection.")))
        << log.lines.join(QLatin1Char('\n')).toStdString();
    // The error line comes first; the Disconnect line is the last.
    EXPECT_EQ(log.lines.last(), QStringLiteral("[5 08:07:06]  127.0.0.1 Disconnect"));
}

// A plain socket on loopback that leaves as told: after reading what came or not, after sending a
// command or not, with an orderly close or a reset.
struct LeavingClient {
    const char* name;
    bool readFirst;
    const char* command;
    bool reset;
};

void PrintTo(const LeavingClient& c, std::ostream* os)
{
    *os << c.name;
}

class ClientsThatLeave : public SocketTest, public testing::WithParamInterface<LeavingClient> {};

TEST_P(ClientsThatLeave, WithNothingOfOursHeldBackAreOrdinaryDisconnects)
{
    const LeavingClient& how = GetParam();
    listen();
    // Many times over: the close may meet the greeting or a reply at every stage of its way out.
    for (int round = 0; round < 30; ++round) {
        const int fd = plainLoopbackConnection(port);
        ASSERT_GE(fd, 0);
        if (how.readFirst) {
            char buffer[256];
            // Waits until the greeting has arrived before leaving.
            ASSERT_TRUE(waitUntil([&] { return ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; }));
        }
        if (*how.command) {
            ASSERT_EQ(::send(fd, how.command, std::strlen(how.command), 0),
                      static_cast<ssize_t>(std::strlen(how.command)));
        }
        if (how.reset) {
            // Linger on with a zero timeout makes close send a reset instead of an orderly close.
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(fd);
        // Each round waits for its own Disconnect line and an empty server before the next
        // connect.
        ASSERT_TRUE(waitUntil([&] {
            return log.lines.filter(QStringLiteral("Disconnect")).size() == round + 1 &&
                   server->connectionCount() == 0;
        })) << log.lines.join(u'\n').toStdString();
    }
    // No line of the form "] E<digit>" may appear in any round.
    EXPECT_TRUE(log.lines.filter(QRegularExpression(QStringLiteral("\\] E\\d"))).isEmpty())
        << log.lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Loopback, ClientsThatLeave,
                         testing::Values(LeavingClient{"close_at_once", false, "", false},
                                         LeavingClient{"reset_at_once", false, "", true},
                                         LeavingClient{"reset_after_the_greeting", true, "", true},
                                         LeavingClient{"close_after_a_command", false, "count", false},
                                         LeavingClient{"reset_after_a_command", true, "count", true}),
                         [](const testing::TestParamInfo<LeavingClient>& info) { return info.param.name; });

TEST_F(SocketTest, ClientReportOfCheckConnectedIsLogged)
{
    listen();
    auto client = greetedClient();
    client->send(QStringLiteral("Connected: 127.0.0.1 2024-03-05 08:07:06"));
    // Two lines: the Connect line and the client's report, logged as it was sent.
    ASSERT_TRUE(waitUntil([&] { return log.lines.size() == 2; }));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Connected: 127.0.0.1 2024-03-05 08:07:06"));
    settle();
    // The report gets no reply.
    EXPECT_TRUE(client->bytes().isEmpty());
}

TEST_F(SocketTest, BadArgumentIsLoggedNotAnswered)
{
    listen();
    auto client = greetedClient();
    client->send(QStringLiteral("del seven"));
    ASSERT_TRUE(waitUntil([&] { return log.lines.size() == 2; }));
    // The log names the client's address and quotes the command it could not parse.
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("[5 08:07:06] 127.0.0.1 \"del seven\": ")))
        << log.lines.last().toStdString();
    // The server goes on serving.
    client->send(QStringLiteral("count"));
    // The queue is empty in this test, hence the count 0.
    EXPECT_TRUE(client->waitForText(QStringLiteral("Tell No Count 0")));
}

TEST_F(SocketTest, WithoutLogNothingIsLoggedAndAllStillWorks)
{
    // With no log set, the server must not log and must still answer; the fixture's log stays
    // empty.
    server->setLog(nullptr);
    listen();
    auto client = greetedClient();
    client->send(QStringLiteral("Connected: x"));
    settle();
    client->send(QStringLiteral("count"));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Tell No Count 0")));
    EXPECT_TRUE(log.lines.isEmpty());
}

// ---- listening state and port changes ----

TEST_F(SocketTest, StartAndStopPublishTheState)
{
    listen();
    // Listening is published in the queue's state and port fields.
    EXPECT_TRUE(queue.socketState);
    EXPECT_EQ(queue.socketPort, port);
    auto client = greetedClient();
    server->StopListen();
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(queue.socketState);
    // StopListen closes the connected clients and leaves the connection count at 0.
    EXPECT_TRUE(client->waitForClose());
    EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(SocketTest, StartListenTakesThePortFromTheSettings)
{
    const int configured = freeLoopbackPort();
    WriteIniInteger("System", "SocketPort", configured);
    listen();
    // The port in the settings overrides the one given through setPort.
    EXPECT_EQ(server->port(), configured);
    EXPECT_EQ(queue.socketPort, configured);
}

TEST_F(SocketTest, SettingThatNamesNoPortKeepsTheCurrentOne)
{
    WriteIniString("System", "SocketPort", "70000");
    listen();
    EXPECT_EQ(server->port(), port);
    ASSERT_FALSE(log.lines.isEmpty());
    // 70000 is no TCP port, so the server keeps its port and logs the rejected value.
    EXPECT_TRUE(log.lines.first().contains(QStringLiteral("70000"))) << log.lines.first().toStdString();
}

TEST_F(SocketTest, PortInUseIsLoggedAndNotListening)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, static_cast<quint16>(port)));
    server->StartListen();
    // The port is held on any address, so the listen fails and is not published.
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(queue.socketState);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.last().contains(QStringLiteral("Listen Fail: port %1").arg(port)));
}

TEST_F(SocketTest, SetSocketPortRepliesFirstThenMoves)
{
    listen();
    auto client = greetedClient();
    const int newPort = freeLoopbackPort();
    client->send(QStringLiteral("set SocketPort %1").arg(newPort));
    // The reply arrives before the server closes this client and moves.
    EXPECT_TRUE(client->waitForClose());
    EXPECT_EQ(client->text(), QStringLiteral("Change Socket Port To  %1").arg(newPort));
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(server->port(), newPort);
    EXPECT_EQ(queue.socketPort, newPort);
    // The new port is also stored in the settings for the next start.
    EXPECT_EQ(ReadIniInteger("System", "SocketPort", 0), newPort);

    TcpClient next;
    ASSERT_TRUE(next.connectTo(newPort));
    EXPECT_TRUE(next.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 1")));
}

TEST_F(SocketTest, ChangeListenPortRefusesANumberThatIsNoTcpPort)
{
    listen();
    auto client = greetedClient();
    // Each bad value is first written into the fake area; the server must put its own port back
    // there, listen on unchanged and log the value.
    for (const int bad : {0, -1, 65536, 70000}) {
        SCOPED_TRACE(bad);
        queue.socketPort = bad;  // as a control request leaves the area
        server->ChangeListenPort(bad);
        EXPECT_TRUE(server->isListening());
        EXPECT_EQ(server->port(), port);
        EXPECT_EQ(queue.socketPort, port);
        EXPECT_TRUE(queue.socketState);
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_TRUE(log.lines.last().contains(QStringLiteral("SocketPort %1 ").arg(bad)))
            << log.lines.last().toStdString();
    }
    // No bad value is written to the settings file.
    EXPECT_EQ(ReadIniString("System", "SocketPort", "<none>"), "<none>");
    // Nothing was closed: the client is still served on the old port.
    client->send(QStringLiteral("count"));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Tell No Count 0")));
}

TEST_F(SocketTest, APortThatCannotBeServedLeavesTheServerOnItsPort)
{
    listen();
    const int taken = freeLoopbackPort();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, static_cast<quint16>(taken)));
    server->ChangeListenPort(taken);
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(queue.socketPort, port);
    EXPECT_TRUE(queue.socketState);
    // Not stored either: the next start would be deaf again.
    EXPECT_EQ(ReadIniString("System", "SocketPort", "<none>"), "<none>");
    EXPECT_TRUE(log.lines.join(u'\n').contains(QStringLiteral("Listen Fail: port %1").arg(taken)));
    TcpClient next;
    ASSERT_TRUE(next.connectTo(port));
    EXPECT_TRUE(next.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 1")));
}

TEST_F(SocketTest, ChangeListenPortKeepsAStoppedServerStopped)
{
    const int newPort = freeLoopbackPort();
    // A stopped server only stores and publishes the new port; it does not start listening.
    server->ChangeListenPort(newPort);
    EXPECT_FALSE(server->isListening());
    EXPECT_EQ(queue.socketPort, newPort);
    EXPECT_EQ(ReadIniInteger("System", "SocketPort", 0), newPort);
}

}  // namespace

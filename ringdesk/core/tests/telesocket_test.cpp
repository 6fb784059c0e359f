// SPDX-License-Identifier: GPL-3.0-or-later
// The link against a stand-in service on loopback: what reaches the main window from the bytes
// the service sends, the connection check, requests, time sync and the error lines.
#include "fakeservice.h"
#include "platform/clocksetter.h"
#include "ringdesk/core/telesocket.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

struct Notice {
    int code;
    QString number;
    QString time;
};

class FakeClock : public platform::ClockSetter {
public:
    bool setClock(std::chrono::system_clock::time_point when) override
    {
        set = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
        return accept;
    }
    std::string error() const override { return accept ? "" : "refused"; }
    QDateTime set;
    bool accept = true;
};

// The codes the notices are written with: 32 for the last call of a receive, 33 for the others.
int codeOf(bool last)
{
    return last ? 32 : 33;
}

class TeleSocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        link.SetServerAddress(QStringLiteral("127.0.0.1"));
        link.SetServerPort(service.port());
        link.SetNotifyWindow([this](const DeskCall& call, bool last) {
            // The call goes over as a value; the fields hold the same.
            EXPECT_EQ(call.number, link.LastText);
            EXPECT_EQ(call.time, link.LastTime);
            notices.push_back({codeOf(last), call.number, call.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        });
        link.SetLogLines([this](const QString& line) { log.prepend(line); });
    }
    void connectLink()
    {
        link.Connect();
        ASSERT_TRUE(service.waitForClient());
        ASSERT_TRUE(waitFor([&] { return link.active(); }, 5000));
    }
    QString codes() const
    {
        QStringList out;
        for (const Notice& n : notices)
            out << QString::number(n.code) + u':' + n.number;
        return out.join(u' ');
    }

    FakeService service;
    TTeleSocket link;
    std::vector<Notice> notices;
    QStringList log;
};

struct BatchCase {
    const char* name;
    QList<QByteArray> receives;  // one service message each
    const char* codes;           // "code:number ..."
};

TEST_F(TeleSocketTest, AnnouncementsBecomeCallCodesThirtyThreeForAllButTheLast)
{
    connectLink();
    const BatchCase cases[] = {
        {"one call", {"#88886666 2024-03-05 08:07:06"}, "32:88886666"},
        {"two run together", {"#111 2024-03-05 08:07:06#222 2024-03-05 08:07:07"}, "33:111 32:222"},
        {"three run together",
         {"#1 2024-03-05 08:07:06#2 2024-03-05 08:07:07#3 2024-03-05 08:07:08"},
         "33:1 33:2 32:3"},
        {"a hash and three characters", {"#abc"}, ""},
        {"a four-digit number", {"#1234 2024-03-05 08:07:06"}, "32:1234"},
        {"month 13 announces nothing", {"#9999 2024-13-05 08:07:06"}, ""},
        {"a refused last item leaves the sound call before it shown",
         {"#111 2024-03-05 08:07:06#99x9 2024-03-05 08:07:07"},
         "32:111"},
        {"a number holding a hash", {"#*12# 2024-03-05 08:07:06#5 2024-03-05 08:07:07"}, "33:*12# 32:5"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        for (const QByteArray& r : c.receives)
            service.sendBytes(r);
        if (QByteArray(c.receives.last()).startsWith("#abc")) {
            ASSERT_TRUE(waitFor([&] { return link.holdsPartial(); }, 5000));
        }
        // The link's answer to a check that follows is the positive signal that all before it was read.
        service.clear();
        service.sendBytes("Check Connected");
        ASSERT_TRUE(service.waitForReceived(QStringLiteral("Connected: ")));
        EXPECT_EQ(codes(), QString::fromUtf8(c.codes));
    }
}

struct RefusedCase {
    const char* name;
    QByteArray bytes;
    const char* logged;  // what the one log line ends with
};

TEST_F(TeleSocketTest, ARefusedItemIsLoggedOnceAndAnnouncesNothing)
{
    connectLink();
    const RefusedCase cases[] = {
        {"month 13", "#9999 2024-13-05 08:07:06", "#9999 2024-13-05 08:07:06"},
        {"letters for a number", "#abc def", "#abc def"},
        {"bytes that do not decode", "#1380013\xff 2024-03-05 08:07:06",
         "#1380013\uFFFD 2024-03-05 08:07:06"},
        {"a space inside the number", "#138 0013 2024-03-05 08:07:06", "#138 0013 2024-03-05 08:07:06"},
        {"a hash and no space for longer than any announcement", "#" + QByteArray(200, '7'), "7…"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound call first: a refused item must not announce it again.
        service.sendBytes("#1234 2024-03-05 08:07:06");
        ASSERT_TRUE(waitFor([&] { return !notices.empty(); }, 5000));
        notices.clear();
        log.clear();
        service.sendBytes(c.bytes);
        ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }, 5000));
        service.clear();
        service.sendBytes("Check Connected");
        ASSERT_TRUE(service.waitForReceived(QStringLiteral("Connected: ")));
        EXPECT_EQ(codes(), QString());
        ASSERT_EQ(log.size(), 1) << log.join(u'|').toStdString();
        EXPECT_TRUE(log.first().endsWith(QString::fromUtf8(c.logged))) << log.first().toStdString();
    }
}

TEST_F(TeleSocketTest, AFloodWithoutBlanksAndABurstOfCallsAreReadInLinearTime)
{
    connectLink();
    const auto liveCallShownWithin = [&](int ms) {
        service.sendBytes("#5555 2024-03-05 09:00:00");
        return waitFor([&] { return !notices.empty() && notices.back().number == QLatin1String("5555"); },
                       ms);
    };
    // A megabyte of "#": one log line, and the call behind it comes through at once.
    QElapsedTimer timer;
    timer.start();
    service.sendBytes(QByteArray(1 << 20, '#'));
    ASSERT_TRUE(liveCallShownWithin(20000)) << timer.elapsed() << " ms";
    EXPECT_EQ(log.size(), 1) << log.join(u'|').left(500).toStdString();
    EXPECT_EQ(codes(), QStringLiteral("32:5555"));

    // An overlong line that arrives in many pieces is dropped as one line.
    log.clear();
    notices.clear();
    service.sendBytes("#" + QByteArray(1000, '9'));
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }, 5000));
    for (int i = 0; i < 16; ++i)
        service.sendBytes(QByteArray(1 << 16, '9'));
    ASSERT_TRUE(liveCallShownWithin(20000));
    EXPECT_EQ(log.size(), 1) << log.join(u'|').left(500).toStdString();
    EXPECT_EQ(codes(), QStringLiteral("32:5555"));

    // Ten thousand calls at once: all are handed on and the live call behind them is not held up.
    notices.clear();
    QByteArray burst;
    for (int i = 0; i < 10000; ++i)
        burst += "#" + QByteArray::number(10000000 + i) + " 2024-03-05 08:07:06";
    timer.restart();
    service.sendBytes(burst);
    ASSERT_TRUE(liveCallShownWithin(20000)) << timer.elapsed() << " ms";
    EXPECT_EQ(notices.size(), 10001u);
    EXPECT_EQ(notices.back().code, 32);
}

TEST_F(TeleSocketTest, TextInSeveralSegmentsIsReadAsOne)
{
    connectLink();
    // Half an announcement, then the rest; a GB18030 character cut in two inside a number, which
    // the log then names whole (letters are no call number).
    const QByteArray number = QByteArray::fromStdString(platform::utf8ToAnsi("来电8"));
    const QByteArray whole = "#" + number + " 2024-03-05 08:07:06#222 2024-03-05 08:07:07";
    for (qsizetype cut : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(12), whole.size() - 5}) {
        SCOPED_TRACE(cut);
        notices.clear();
        log.clear();
        service.sendBytes(whole.left(cut));
        ASSERT_TRUE(waitFor([&] { return link.holdsPartial(); }, 5000));
        service.sendBytes(whole.mid(cut));
        ASSERT_TRUE(
            waitFor([&] { return !notices.empty() && notices.back().number == QLatin1String("222"); }, 5000));
        // However it was cut, the first item is read whole and the last call is shown.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().endsWith(QStringLiteral("#来电8 2024-03-05 08:07:06")))
            << log.first().toStdString();
        EXPECT_EQ(codes(), QStringLiteral("32:222"));
        EXPECT_EQ(notices.back().time, QStringLiteral("2024-03-05 08:07:07"));
    }
}

TEST_F(TeleSocketTest, ACallThatArrivesWhileTheLastIsShownIsShownAfterIt)
{
    connectLink();
    bool sentNext = false;
    link.SetNotifyWindow([&](const DeskCall& call, bool last) {
        notices.push_back({codeOf(last), call.number, QString()});
        if (sentNext)
            return;
        // The window lets events run while it shows a call (a question, a countdown): the next
        // call comes in meanwhile, and nothing more comes after it.
        sentNext = true;
        service.sendBytes("#222 2024-03-05 08:07:07");
        for (QDeadlineTimer shown(300); !shown.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    service.sendBytes("#111 2024-03-05 08:07:06");
    EXPECT_TRUE(waitFor([&] { return notices.size() == 2; }, 3000)) << codes().toStdString();
    EXPECT_EQ(codes(), QStringLiteral("32:111 32:222"));
}

TEST_F(TeleSocketTest, CheckConnectedIsAnsweredInAnyCaseOtherTextGoesToTheLog)
{
    connectLink();
    static const QRegularExpression answer(
        QStringLiteral("^Connected: 127\\.0\\.0\\.1 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const char* check : {"Check Connected", "check connected", "CHECK CONNECTED"}) {
        SCOPED_TRACE(check);
        service.clear();
        service.sendBytes(check);
        ASSERT_TRUE(service.waitForReceived(QStringLiteral("Connected: ")));
        EXPECT_TRUE(answer.match(service.received()).hasMatch()) << service.received().toStdString();
    }
    EXPECT_TRUE(log.isEmpty());
    // With a space it is no check: it goes to the log.
    service.clear();
    service.sendBytes("check connected ");
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }, 5000));
    EXPECT_EQ(log.first(), QStringLiteral("check connected "));
    EXPECT_TRUE(service.received().isEmpty());
    // A reply and an announcement that arrive together: the reply is logged, the call announced.
    service.sendText(QStringLiteral("Dial Successful#8888 2024-03-05 08:07:06"));
    ASSERT_TRUE(waitFor([&] { return !notices.empty(); }, 5000));
    EXPECT_EQ(log.first(), QStringLiteral("Dial Successful"));
    EXPECT_EQ(codes(), QStringLiteral("32:8888"));
}

TEST_F(TeleSocketTest, RequestGetsItsAnswerWhichTheLogDoesNotRepeatAndGivesUpWhenNoneComes)
{
    connectLink();
    service.answer = [](const QString& m) {
        return m == QLatin1String("get port") ? QStringLiteral("COM3") : QString();
    };
    EXPECT_EQ(link.Request(QStringLiteral("get port")), QStringLiteral("COM3"));
    EXPECT_FALSE(log.contains(QStringLiteral("COM3"))) << "the requester shows the answer";
    // No answer: empty after its budget; a call announced meanwhile is handled as usual.
    service.answer = [this](const QString&) {
        service.sendBytes("#7777 2024-03-05 08:07:06");
        return QString();
    };
    EXPECT_EQ(link.Request(QStringLiteral("get ver")), QString());
    EXPECT_EQ(codes(), QStringLiteral("32:7777"));
    // "Call n" is a notice, not an answer.
    service.answer = [this](const QString&) {
        service.sendBytes("Call 4");
        return QString();
    };
    EXPECT_EQ(link.Request(QStringLiteral("open")), QString());
    EXPECT_EQ(log.first(), QStringLiteral("Call 4"));
    EXPECT_EQ(service.messages().join(u'|'), QStringLiteral("get port|get ver|open"));
}

TEST_F(TeleSocketTest, SendCommandAndRequestNeedTheLink)
{
    EXPECT_EQ(link.SendCommand(QStringLiteral("dial 1")), -1);
    EXPECT_EQ(link.Request(QStringLiteral("get port")), QString());
    EXPECT_FALSE(link.SyncTime());
    connectLink();
    EXPECT_EQ(link.SendCommand(QStringLiteral("dial 12345")), 10);
    ASSERT_TRUE(service.waitForReceived(QStringLiteral("dial 12345")));
    link.Disconnect();
    EXPECT_FALSE(link.active());
}

TEST_F(TeleSocketTest, SyncTimeSetsTheInjectedClockToTheServiceTime)
{
    FakeClock clock;
    link.SetClockSetter(&clock);
    connectLink();
    service.answer = [](const QString& m) {
        return m == QLatin1String("time") ? QStringLiteral("2024-03-05 08:07:06.5") : QString();
    };
    EXPECT_TRUE(link.SyncTime());
    // The service's time, its 5 milliseconds, and the wait for the answer.
    const QDateTime sent(QDate(2024, 3, 5), QTime(8, 7, 6, 5));
    ASSERT_TRUE(clock.set.isValid());
    EXPECT_GT(clock.set, sent);
    EXPECT_LE(sent.msecsTo(clock.set), 3002);
    // A refused clock, and an answer that is no time, give false.
    clock.accept = false;
    EXPECT_FALSE(link.SyncTime());
    clock.accept = true;
    clock.set = QDateTime();
    service.answer = [](const QString&) { return QStringLiteral("Unknown Message"); };
    EXPECT_FALSE(link.SyncTime());
    EXPECT_FALSE(clock.set.isValid());
}

TEST_F(TeleSocketTest, ErrorsGiveCodedLogLines)
{
    // Nobody listens on that port: E1.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int deadPort = closed.serverPort();
    closed.close();
    link.SetServerPort(deadPort);
    link.Connect();
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }, 5000));
    static const QRegularExpression line(QStringLiteral("^\\[(\\d{1,2}) \\d\\d:\\d\\d:\\d\\d\\] E1 \\S"));
    const auto match = line.match(log.first());
    ASSERT_TRUE(match.hasMatch()) << log.first().toStdString();
    EXPECT_EQ(match.captured(1).toInt(), QDate::currentDate().day());
    EXPECT_FALSE(link.active());
    EXPECT_TRUE(link.Reply.startsWith(QStringLiteral("E1 ")));

    // Any other kind: E5.
    log.clear();
    link.SocketError(QAbstractSocket::UnsupportedSocketOperationError);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("] E5 ")));
}

TEST_F(TeleSocketTest, AHostNameIsLookedUpADottedAddressIsNot)
{
    link.SetServerAddress(QStringLiteral("localhost"));
    EXPECT_FALSE(link.addressIsNumeric());
    link.SetServerAddress(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(link.addressIsNumeric());
    link.SetServerAddress(QStringLiteral("localhost"));
    link.Connect();
    ASSERT_TRUE(service.waitForClient());
    EXPECT_TRUE(waitFor([&] { return link.active(); }, 5000));
}

TEST_F(TeleSocketTest, AServiceThatClosesMidAnnouncementOrFloodsLeavesTheLinkSound)
{
    connectLink();
    service.sendBytes("#8888 2024-03-0");
    ASSERT_TRUE(waitFor([&] { return link.holdsPartial(); }, 5000));
    service.dropClient();
    ASSERT_TRUE(waitFor([&] { return !link.active(); }, 5000));
    EXPECT_TRUE(notices.empty());
    // Reconnected: the half announcement is gone; a flood without a date announces one stub.
    link.Connect();
    ASSERT_TRUE(waitFor([&] { return link.active(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return service.hasClient(); }, 5000));
    service.sendBytes("#" + QByteArray(1 << 20, '9'));
    service.sendBytes("#4444 2024-03-05 08:07:06");
    ASSERT_TRUE(
        waitFor([&] { return !notices.empty() && notices.back().number == QLatin1String("4444"); }, 10000));
    EXPECT_EQ(notices.back().code, 32);
    EXPECT_EQ(notices.back().time, QStringLiteral("2024-03-05 08:07:06"));
}

}  // namespace

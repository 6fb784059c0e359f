// SPDX-License-Identifier: GPL-3.0-or-later
// Every message one end writes reads back unchanged at the other end, and travels as the exact
// text peers already rely on.
#include "netproto/callannouncement.h"
#include "netproto/clientcommand.h"
#include "netproto/replies.h"
#include "netproto/tcpport.h"

#include <gtest/gtest.h>

namespace {

// A moment with 0 ms, so cases that add milliseconds show how the fraction travels.
const QDateTime kDay(QDate(2024, 3, 5), QTime(8, 7, 6));

// One command with the exact text it must write; a null textReadBack means the reader's text must
// equal command.text.
struct CommandCase {
    ClientCommand command;
    const char* wire;
    const char* textReadBack;  // what the reader keeps as text, when it differs from the command's
};

// Builds a command from its parts; fields not given stay at their defaults, and error is never
// set.
ClientCommand command(CommandKind kind, int index = 0, const QString& text = {}, const QDateTime& since = {})
{
    ClientCommand c;
    c.kind = kind;
    c.index = index;
    c.text = text;
    c.since = since;
    return c;
}

TEST(CommandRoundTrip, EveryCommandWordReadsBackAsWritten)
{
    using K = CommandKind;
    const QString report = connectedReport(QStringLiteral("192.168.1.20"), kDay);
    // The milliseconds drop their leading zeros: 5 ms is written ".5" and 120 ms ".120". A
    // negative index travels as "-1". For SetSocketPort the number goes out in index but reads
    // back in text with its leading blank.
    const CommandCase cases[] = {
        {command(K::GetPort), "get port", nullptr},
        {command(K::GetVersion), "get ver", nullptr},
        {command(K::GetAll), "get all", nullptr},
        {command(K::GetIndex, 3), "get 3", nullptr},
        {command(K::GetIndex, -1), "get -1", nullptr},
        {command(K::GetOldest), "get", nullptr},
        {command(K::ReadAll), "read all", nullptr},
        {command(K::ReadNewest), "read", nullptr},
        {command(K::ReadIndex, 0), "read 0", nullptr},
        {command(K::ReadIndex, 1234567), "read 1234567", nullptr},
        {command(K::ReadSince, 0, {}, kDay), "read 2024-03-05 08:07:06", nullptr},
        {command(K::ReadSince, 0, {}, kDay.addMSecs(5)), "read 2024-03-05 08:07:06.5", nullptr},
        {command(K::ReadSince, 0, {}, kDay.addMSecs(120)), "read 2024-03-05 08:07:06.120", nullptr},
        {command(K::Dial), "dial", nullptr},
        {command(K::Dial, 0, QStringLiteral("+86-10-88886666")), "dial +86-10-88886666", nullptr},
        {command(K::DelAll), "del all", nullptr},
        {command(K::DelIndex, 7), "del 7", nullptr},
        {command(K::DelOldest), "del", nullptr},
        {command(K::SetPort, 0, QStringLiteral("COM3")), "set port COM3", nullptr},
        {command(K::SetPort, 0, QStringLiteral("/dev/ttyUSB0")), "set port /dev/ttyUSB0", nullptr},
        // The port's text is the rest as received: the reply repeats it.
        {command(K::SetSocketPort, 4000), "set SocketPort 4000", " 4000"},
        {command(K::SetSocketPort, 65535), "set SocketPort 65535", " 65535"},
        {command(K::Add, 0, QStringLiteral("01088886666")), "add 01088886666", nullptr},
        {command(K::Count), "count", nullptr},
        {command(K::ConnId), "conn", nullptr},
        {command(K::ConnCount), "conn count", nullptr},
        {command(K::ConnReport, 0, report), "Connected: 192.168.1.20 2024-03-05 08:07:06", nullptr},
        {command(K::ConnAddress, 2), "conn 2", nullptr},
        {command(K::Time), "time", nullptr},
        {command(K::Open), "open", nullptr},
        {command(K::Close), "close", nullptr},
    };
    // Each case writes the command, compares the wire text exactly, then parses it back and
    // compares kind, index, text and since; error is not compared.
    for (const CommandCase& c : cases) {
        const QString wire = writeClientCommand(c.command);
        EXPECT_EQ(wire, QString::fromUtf8(c.wire));
        const ClientCommand back = parseClientCommand(wire);
        EXPECT_EQ(back.kind, c.command.kind) << c.wire;
        EXPECT_EQ(back.index, c.command.index) << c.wire;
        EXPECT_EQ(back.text, c.textReadBack ? QString::fromUtf8(c.textReadBack) : c.command.text) << c.wire;
        EXPECT_EQ(back.since, c.command.since) << c.wire;
    }
}

// These four kinds write an empty text even when index and text are set, which is why the command
// fuzzer reads back only a non-empty written command.
TEST(CommandRoundTrip, KindsWithoutOneTextWriteNothing)
{
    for (CommandKind kind : {CommandKind::Unknown, CommandKind::BadArgument, CommandKind::SetOther,
                             CommandKind::CountOther})
        EXPECT_TRUE(writeClientCommand(command(kind, 1, QStringLiteral("x"))).isEmpty());
}

// Each number, including ones with "*", "#", "+" and "-", is sent with each time. The result must
// cut into exactly one Announcement piece that uses the whole wire text, and ReadCall must return
// the same number and time. "12#34" checks that a "#" inside a number does not start a new
// announcement.
TEST(AnnouncementRoundTrip, EveryCallNumberReadsBackWithItsTime)
{
    // 64 nines is the longest number tried here; the test below shows that 65 is not read as a
    // call.
    const QString longest(64, u'9');
    const char* numbers[] = {"88886666", "01088886666", "+8613800138000", "010-8888-6666", "*72",
                             "12#34",  // digits keyed after a call: "*" and "#" travel as they are
                             "*123#", "1"};
    QStringList all;
    for (const char* n : numbers)
        all << QString::fromUtf8(n);
    all << longest;
    const QDateTime times[] = {kDay, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)),
                               QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))};
    for (const QString& number : all) {
        for (const QDateTime& time : times) {
            const QString wire = callannouncement::announcement(number, time);
            const auto split = callannouncement::splitReceived(wire);
            ASSERT_EQ(split.pieces.size(), 1) << qPrintable(wire);
            EXPECT_EQ(split.consumed, wire.size());
            const callannouncement::Piece& piece = split.pieces.first();
            ASSERT_EQ(piece.kind, callannouncement::Piece::Announcement) << qPrintable(wire);
            QString readNumber;
            QDateTime readTime;
            ASSERT_EQ(callannouncement::ReadCall(piece.text, readNumber, readTime), callannouncement::ItemFault::None)
                << qPrintable(wire);
            EXPECT_EQ(readNumber, number);
            EXPECT_EQ(readTime, time);
        }
    }
}

// Two announcements and a call count notice are joined with nothing between them. Each piece's
// text is compared with callItem for the same number and time, not with the announcement as
// written.
TEST(AnnouncementRoundTrip, AnnouncementsRunTogetherReadBackInOrder)
{
    const QString wire = callannouncement::announcement(QStringLiteral("111"), kDay) +
                         callannouncement::callCountNotice(2) +
                         callannouncement::announcement(QStringLiteral("222"), kDay.addSecs(1));
    const auto split = callannouncement::splitReceived(wire);
    ASSERT_EQ(split.pieces.size(), 3);
    EXPECT_EQ(split.pieces[0].text, callannouncement::callItem(QStringLiteral("111"), kDay));
    EXPECT_EQ(split.pieces[1].kind, callannouncement::Piece::Text);
    EXPECT_TRUE(callannouncement::isCallCountNotice(split.pieces[1].text));
    EXPECT_EQ(split.pieces[2].text, callannouncement::callItem(QStringLiteral("222"), kDay.addSecs(1)));
}

// Whatever kind the single piece has, ReadCall must not accept a number of 65 characters.
TEST(AnnouncementRoundTrip, ANumberBeyondTheLongestIsRefused)
{
    const QString wire = callannouncement::announcement(QString(65, u'9'), kDay);
    const auto split = callannouncement::splitReceived(wire);
    ASSERT_EQ(split.pieces.size(), 1);
    QString number;
    QDateTime time;
    EXPECT_NE(callannouncement::ReadCall(split.pieces.first().text, number, time), callannouncement::ItemFault::None);
}

// Counts run from 0 up to 2147483647. A text that is no notice returns false and leaves the output
// at 7.
TEST(CallCountNoticeRoundTrip, ReadsBackItsCount)
{
    for (qint64 n : {qint64(0), qint64(1), qint64(12), qint64(255), qint64(2147483647)}) {
        qint64 read = -1;
        ASSERT_TRUE(callannouncement::readCallCountNotice(callannouncement::callCountNotice(n), read)) << n;
        EXPECT_EQ(read, n);
    }
    qint64 untouched = 7;
    EXPECT_FALSE(callannouncement::readCallCountNotice(QStringLiteral("Call me"), untouched));
    EXPECT_EQ(untouched, 7);
}

// With 50 ms the reply ends ".50" and reads back as 50 ms, not 500. With 0 ms it ends ".0". The
// loop checks that neither loses or scales the fraction.
TEST(TimeReplyRoundTrip, ReadsBackToTheMillisecond)
{
    for (int ms : {0, 5, 50, 120, 999}) {
        const QDateTime time = kDay.addMSecs(ms);
        EXPECT_EQ(netproto::readTimeReply(netproto::timeReply(time)), time) << ms;
    }
    // Surrounding blanks and a line ending are accepted, and a reply without a fraction reads as
    // the whole second. A fraction of 1000 or non-digits makes the text no time reply.
    EXPECT_EQ(netproto::readTimeReply(QStringLiteral(" 2024-03-05 08:07:06.5\r\n")), kDay.addMSecs(5));
    EXPECT_EQ(netproto::readTimeReply(QStringLiteral("2024-03-05 08:07:06")), kDay);
    EXPECT_FALSE(netproto::readTimeReply(QStringLiteral("2024-03-05 08:07:06.1000")));
    EXPECT_FALSE(netproto::readTimeReply(QStringLiteral("2024-03-05 08:07:06.x")));
    EXPECT_FALSE(netproto::readTimeReply(QStringLiteral("Unknown Message")));
}

// The service's check is answered with connectedReport, which the service's own parser must take
// as a ConnReport whose text is the whole report.
TEST(CheckConnectedRoundTrip, IsRecognisedInAnyCaseAndAnsweredWithAReportTheServiceReads)
{
    EXPECT_EQ(netproto::checkConnected(), QStringLiteral("Check Connected"));
    EXPECT_TRUE(netproto::isCheckConnected(netproto::checkConnected()));
    EXPECT_TRUE(netproto::isCheckConnected(QStringLiteral("CHECK connected")));
    EXPECT_FALSE(netproto::isCheckConnected(QStringLiteral("Check Connected!")));
    const QString report = connectedReport(QStringLiteral("127.0.0.1"), kDay);
    const ClientCommand back = parseClientCommand(report);
    EXPECT_EQ(back.kind, CommandKind::ConnReport);
    EXPECT_EQ(back.text, report);
}

// The default port is fixed at 3825, and only 1 to 65535 counts as a port. The check takes the
// whole 64-bit value, so higher bits are not dropped.
TEST(TcpPort, OneRangeForTheWholeSuite)
{
    EXPECT_EQ(netproto::kDefaultPort, 3825);
    EXPECT_TRUE(netproto::isTcpPort(1));
    EXPECT_TRUE(netproto::isTcpPort(netproto::kDefaultPort));
    EXPECT_TRUE(netproto::isTcpPort(65535));
    EXPECT_FALSE(netproto::isTcpPort(0));
    EXPECT_FALSE(netproto::isTcpPort(-1));
    EXPECT_FALSE(netproto::isTcpPort(65536));
    EXPECT_FALSE(netproto::isTcpPort(qint64(1) << 32 | 80));  // would pass as port 80 cut to 16 bits
}

}  // namespace

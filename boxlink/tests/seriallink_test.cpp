// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/seriallink.h"

#include "ptypair.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <termios.h>

using namespace boxlink;

// Reads the slave's terminal attributes after open, since the link and the test hold the same
// pseudo-terminal.
TEST(SerialLink, OpensAPtyAt9600EightNoneOneWithoutFlowControl)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    QSignalSpy opened(&link, &SerialLink::afterOpen);
    QSignalSpy closed(&link, &SerialLink::afterClose);
    link.setPortName(pty.slavePath());
    ASSERT_TRUE(link.open()) << link.lastError().toStdString();
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(opened.size(), 1);

    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Zero here means no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

    link.close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(closed.size(), 1);
    // afterClose is emitted only on a real open-to-closed change, so a second close emits nothing.
    link.close();  // closing a closed link says nothing
    EXPECT_EQ(closed.size(), 1);
}

TEST(SerialLink, ADeviceThatGoesAwayClosesTheLinkOnceAndItStaysClosed)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    QSignalSpy closed(&link, &SerialLink::afterClose);
    QSignalSpy lost(&link, &SerialLink::deviceLost);
    link.setPortName(pty.slavePath());
    ASSERT_TRUE(link.open()) << link.lastError().toStdString();

    // Closing the master makes the slave side fail. The link only notices this through its event
    // handling, so the loop runs events until the link closes or three seconds pass.
    pty.closeMaster();
    QDeadlineTimer deadline(3000);
    while (link.isOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(link.isOpen());
    // The extra 100 ms gives a duplicate afterClose or deviceLost time to arrive before the counts
    // are checked.
    QTest::qWait(100);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(lost.size(), 1);
    link.close();  // already closed: nothing more
    EXPECT_EQ(closed.size(), 1);
}

TEST(SerialLink, StoredCodesApplyAtOpen)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    link.setPortName(pty.slavePath());
    // Codes are stored and only applied at open: baud code 13 gives B115200, and stop-bits code 2
    // sets CSTOPB.
    ASSERT_TRUE(link.setBaudCode(13));
    ASSERT_TRUE(link.setStopBitsCode(2));
    ASSERT_TRUE(link.open()) << link.lastError().toStdString();
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // The settings read as name, baud, data bits, stop bits, parity. Data-bits code 3 is the
    // default, and it is the code the pseudo-terminal accepts below.
    EXPECT_EQ(link.settings(), (SerialSettings{pty.slavePath(), 13, 3, 2, 0}));
}

TEST(SerialLink, ASettingTheDeviceRefusesLeavesTheLinkClosed)
{
    // A pseudo-terminal only carries 8 data bits.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    QSignalSpy opened(&link, &SerialLink::afterOpen);
    link.setPortName(pty.slavePath());
    // Code 2 is accepted as a stored value but refused by the device at open. The link then stays
    // closed and emits no afterOpen.
    ASSERT_TRUE(link.setDataBitsCode(2));
    EXPECT_FALSE(link.open());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(opened.size(), 0);
    ASSERT_TRUE(link.setDataBitsCode(3));
    EXPECT_TRUE(link.open());
}

TEST(SerialLink, RefusesCodesOutsideTheTables)
{
    SerialLink link;
    // Each out-of-table code is refused and leaves the settings at their defaults.
    EXPECT_FALSE(link.setBaudCode(16));
    EXPECT_FALSE(link.setDataBitsCode(4));
    EXPECT_FALSE(link.setStopBitsCode(-1));
    EXPECT_FALSE(link.setParityCode(5));
    EXPECT_EQ(link.settings(), SerialSettings{});
    // Baud code 0 is accepted and leaves the rate at its current 9600.
    EXPECT_TRUE(link.setBaudCode(0));  // custom keeps the rate
    EXPECT_EQ(link.baudRate(), 9600);
}

TEST(SerialLink, OpenFailsForMissingDevicesAndForUsb)
{
    SerialLink link;
    QSignalSpy opened(&link, &SerialLink::afterOpen);
    // A missing device, an empty name, COM0 and USB each fail to open and leave an error text.
    for (const char* name : {"/dev/ringsuite-no-such-port", "", "COM0", "USB"}) {
        SCOPED_TRACE(name);
        link.setPortName(name);
        EXPECT_FALSE(link.open());
        EXPECT_FALSE(link.isOpen());
        EXPECT_FALSE(link.lastError().isEmpty());
    }
    EXPECT_EQ(opened.size(), 0);
}

// A link open on a pseudo-terminal whose master end stands for the box.
class OpenSerialLink : public testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so each body starts with an open
        // link.
        ASSERT_TRUE(pty.ok());
        link.setPortName(pty.slavePath());
        ASSERT_TRUE(link.open()) << link.lastError().toStdString();
    }
    PtyPair pty;
    SerialLink link;
};

TEST_F(OpenSerialLink, ReportsArrivalsAndWritesBytesUnchanged)
{
    QSignalSpy received(&link, &SerialLink::received);

    const QByteArray in = QByteArray::fromHex("55555555555504ff00");
    pty.writeMaster(in);
    // received can fire before every byte has arrived, so the loop waits until bytesWaiting
    // reaches the full count before reading.
    ASSERT_TRUE(received.wait(2000));
    QDeadlineTimer deadline(2000);
    while (link.bytesWaiting() < in.size() && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(link.readAll(), in);

    const QByteArray out = QByteArray::fromHex("ff55aaff01d02f00ff");
    EXPECT_TRUE(link.write(out));
    EXPECT_EQ(pty.readMaster(2000, out.size()), out);
}

TEST_F(OpenSerialLink, HeldArrivalsAreReportedOnceOnRelease)
{
    QSignalSpy received(&link, &SerialLink::received);

    // While held, received is not emitted. wait() still polls the port, so the three bytes are
    // taken in and counted by bytesWaiting.
    link.holdReceived(true);
    pty.writeMaster("abc");
    link.wait(200);  // an exchange polling the port
    EXPECT_EQ(link.bytesWaiting(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 0);

    // Releasing the hold emits one report carrying the three held bytes.
    link.holdReceived(false);
    ASSERT_TRUE(received.wait(1000));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toInt(), 3);
}

TEST_F(OpenSerialLink, BytesTakenInWhileAnArrivalIsHandledAreReportedAfterIt)
{
    QByteArray got;
    int reports = 0;
    // The handler reads what it was told of. On the first report it writes "second" and sleeps, so
    // those bytes arrive while the acknowledgement write is under way; they must still be reported
    // after the handler returns, in order.
    QObject::connect(&link, &SerialLink::received, [&](int count) {
        got += link.read(count);
        if (++reports == 1) {
            // The box sends its next record while the first is acknowledged: the write waits for
            // the line and the port takes the new bytes in meanwhile.
            pty.writeMaster("second");
            QTest::qSleep(50);
            EXPECT_TRUE(link.write(QByteArray::fromHex("ff55aaff01e22f00ff")));
        }
    });
    pty.writeMaster("first");
    QDeadlineTimer deadline(3000);
    while (got != "firstsecond" && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(got, QByteArray("firstsecond"));
}

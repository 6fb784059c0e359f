// SPDX-License-Identifier: GPL-3.0-or-later
// A restart of the service while calls ring: boxsim keeps the line (a pty) while `ringwatch
// --headless` is down, and what the box sent meanwhile reaches the service in one read once it
// opens the box again.
#include "boxsimprocess.h"
#include "ringshare/ringshare.h"
#include "ringwatch/tests/tcpclient.h"
#include "ringwatchprocess.h"
#include "testing/testenvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

void writeIni(const QString& device, int port, bool openAuto)
{
    QFile f(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[System]\nOpenComportAuto=%1\nUseSocket=1\nSendNoAuto=1\nSocketPort=%2\n"
                           "[Comport]\nPortName=%3\n")
                .arg(openAuto ? 1 : 0)
                .arg(port)
                .arg(device)
                .toUtf8());
}

QStringList announcedNumbers(const QString& text)
{
    static const QRegularExpression announcement(QStringLiteral("#(\\d+) \\d{4}-05-01 12:\\d\\d:00"));
    QStringList numbers;
    for (const QRegularExpressionMatch& m : announcement.globalMatch(text))
        numbers << m.captured(1);
    return numbers;
}

TEST(ServiceRestart, CallsRungWhileTheServiceWasDownAreAllAnnouncedAtOnceInOrder)
{
    BoxSimProcess sim;
    ASSERT_TRUE(sim.started());
    ASSERT_NE(OpenMapFile(), 0);
    const int port = freeLoopbackPort();

    {
        writeIni(sim.devicePath(), port, true);
        RingwatchProcess first;
        ASSERT_TRUE(first.waitForLine(QStringLiteral("Start: ")));
        ASSERT_TRUE(waitUntil([] { return GetComportState() != 0 && GetSocketState() != 0; }, 5000));
        ASSERT_EQ(first.terminate(), 0);
    }

    QStringList rung;
    for (int i = 0; i < 10; ++i) {
        rung << QString::number(13900000000LL + i);
        ASSERT_TRUE(
            sim.command(QStringLiteral("call %1 050112%2").arg(rung.last()).arg(i, 2, 10, QLatin1Char('0'))));
    }

    // Opened by command, once a client listens, so that the client hears what the line kept.
    writeIni(sim.devicePath(), port, false);
    RingwatchProcess second;
    ASSERT_TRUE(second.waitForLine(QStringLiteral("Start: ")));
    ASSERT_TRUE(waitUntil([] { return ReadServerHandle() != 0 && GetSocketState() != 0; }, 5000));
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return client.text().contains(QStringLiteral("Link Successful")); }));
    client.send(QStringLiteral("open"));

    // Nothing more comes from the box: all ten must come from the one open.
    EXPECT_TRUE(waitUntil([&] { return announcedNumbers(client.text()).size() >= 10; }, 5000))
        << client.text().toStdString();
    EXPECT_EQ(announcedNumbers(client.text()), rung);
    EXPECT_EQ(CountShareData(), 10);
    EXPECT_EQ(second.terminate(), 0);
    CloseMapFile();
}

}  // namespace

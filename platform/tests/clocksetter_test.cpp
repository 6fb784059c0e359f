// SPDX-License-Identifier: GPL-3.0-or-later
// The clock setter of this platform, on a private message bus: it must refuse cleanly where the
// clock service is not there to ask, and it never touches the machine's clock.
#include "platform/clocksetter.h"

#include "testing/testenvironment.h"
#include "testing/waitfor.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ClockSetter, WithoutTheClockServiceTheAnswerIsARefusal)
{
    // A bus of our own stands in for the system bus: nothing there serves the clock.
    const QString socket = QString::fromStdString(testenv::runDir()) + QStringLiteral("/bus");
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
               QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:path=") + socket});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return bus.canReadLine() || bus.waitForReadyRead(10); }, 10000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    auto clock = platform::createClockSetter();
    // The time asked for is now: even a clock service that answered could not move the clock.
    EXPECT_FALSE(clock->setClock(std::chrono::system_clock::now()));
    EXPECT_NE(clock->error().find("timedate1"), std::string::npos) << clock->error();

    bus.terminate();
    bus.waitForFinished(5000);
}

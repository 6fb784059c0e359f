// SPDX-License-Identifier: GPL-3.0-or-later
// ringdesk as a program: boxsim on a pty as its box, the program under a private Xvfb with this
// test's folders and a database prepared here; a ring ends as a call row in the SQLite file while the
// main window is on screen.
#include "boxsimprocess.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/stateportsettingsstore.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"
#include "xvfbdisplay.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The title that viewableWindows searches for; main sets the same text as the application display
// name.
const QString kTitle = QStringLiteral("来电管理");

// The database file in the test's program folder; prepareDatabase checks that the data module
// opens exactly this file.
QString databasePath()
{
    return QString::fromStdString(testenv::appDir()) + QStringLiteral("/Tele.db");
}

class DeskE2E : public testing::Test {
protected:
    void SetUp() override
    {
        // Without Xvfb the test is skipped, not failed.
        if (!XvfbDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        // Set in this process's environment, which startDesk copies into the desk's environment.
        qputenv("RINGSUITE_LANGID", "2052");
        // The box simulator must be running first, since its device path is written into the
        // database as the box port.
        ASSERT_TRUE(sim.started());
        display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(display->started()) << "no Xvfb display could be started";
    }
    void TearDown() override
    {
        // A desk still running gets SIGTERM and 10 s to end, then is killed, so no process
        // outlives the test.
        if (desk.state() != QProcess::NotRunning) {
            desk.terminate();
            if (!desk.waitForFinished(10000)) {
                desk.kill();
                desk.waitForFinished(5000);
            }
        }
        display.reset();
        // Drops the read-only connection that storedCalls may have opened.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // The database as ringdesk makes it on its first start, with one contact and the box port.
    void prepareDatabase(const QString& name, const QString& number)
    {
        // Any message box shown while the database is prepared fails the test. IDOK is returned so
        // the code goes on.
        SetMessagePresenter([](const QString&, const QString& text, int) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
            return int(IDOK);
        });
        {
            TdmTele dm;
            ASSERT_TRUE(dm.connected());
            ASSERT_EQ(dm.connectionSettings().file, databasePath());
            QSqlQuery q(dm.database());
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Users ([User], Tele1) VALUES (?, ?)")));
            q.addBindValue(name);
            q.addBindValue(number);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            // The box port is stored as the simulator's pty, so the desk opens the simulator as
            // its box.
            StatePortSettingsStore(dm).writeValue(QStringLiteral("PortName"), sim.devicePath());
        }
        SetMessagePresenter({});
    }

    void startDesk()
    {
        // DISPLAY and the xcb platform put the desk on the private Xvfb. Merged channels let
        // readAll show both of its outputs in failure messages.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display->name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        desk.setProcessEnvironment(env);
        desk.setProcessChannelMode(QProcess::MergedChannels);
        desk.start(QStringLiteral(RINGDESK_PROGRAM), {});
        ASSERT_TRUE(desk.waitForStarted(5000));
    }

    // The stored times of the number's calls.
    QStringList storedCalls(const QString& number)
    {
        // The "check" connection is opened once and reused on every poll.
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("check"))
                              ? QSqlDatabase::database(QStringLiteral("check"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        if (!db.isOpen()) {
            db.setDatabaseName(databasePath());
            // Opens read-only so the test never writes the desk's file. The busy timeout waits up
            // to 2000 ms for the desk's lock instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            // A failed open returns no rows, and waitFor keeps polling.
            if (!db.open())
                return {};
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT CTime FROM Logs WHERE Tele = ?"));
        q.addBindValue(number);
        QStringList times;
        if (q.exec())
            while (q.next())
                times << q.value(0).toString();
        return times;
    }

    BoxSimProcess sim;
    std::unique_ptr<XvfbDisplay> display;
    QProcess desk;
};

TEST_F(DeskE2E, ARingIsStoredWhileTheMainWindowIsOnScreen)
{
    const QString number = QStringLiteral("13800138000");
    prepareDatabase(QStringLiteral("张三"), number);
    startDesk();
    // The window is shown after the box session opened the port.
    ASSERT_TRUE(waitFor([&] { return !display->viewableWindows(kTitle).isEmpty(); }, 30000))
        << desk.readAll().toStdString();

    // The ring "12120930" is traced through to a stored time ending in "-12-12 09:30:00". The year
    // is not part of the command, so only the end of the time is compared.
    ASSERT_TRUE(sim.command(QStringLiteral("call %1 12120930").arg(number)));
    ASSERT_TRUE(waitFor([&] { return !storedCalls(number).isEmpty(); }, 15000))
        << desk.readAll().toStdString();
    const auto calls = storedCalls(number);
    // Exactly one row: the ring must not be stored twice.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].endsWith(QLatin1String("-12-12 09:30:00"))) << calls[0].toStdString();
    // After the call the window is still on screen once and the desk is still running.
    EXPECT_EQ(display->viewableWindows(kTitle).size(), 1);
    EXPECT_EQ(desk.state(), QProcess::Running);
}

TEST_F(DeskE2E, CallsTheBoxKeptAreFetchedOnceTheWindowIsOnScreen)
{
    const QString number = QStringLiteral("13900139000");
    prepareDatabase(QStringLiteral("李四"), number);
    // The call is stored in the box before the desk starts. Finding it in the database proves the
    // desk fetched the box's kept calls on its own.
    ASSERT_TRUE(sim.command(QStringLiteral("store %1 06150930").arg(number)));
    startDesk();
    ASSERT_TRUE(waitFor([&] { return !storedCalls(number).isEmpty(); }, 30000)) << desk.readAll().toStdString();
    const auto calls = storedCalls(number);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].endsWith(QLatin1String("-06-15 09:30:00"))) << calls[0].toStdString();
    EXPECT_EQ(display->viewableWindows(kTitle).size(), 1);
    EXPECT_EQ(desk.state(), QProcess::Running);
}

TEST_F(DeskE2E, TheEndOfTheSessionEndsTheDeskWithItsClosingSteps)
{
    prepareDatabase(QStringLiteral("张三"), QStringLiteral("13800138000"));
    startDesk();
    ASSERT_TRUE(waitFor([&] { return !display->viewableWindows(kTitle).isEmpty(); }, 30000))
        << desk.readAll().toStdString();
    desk.terminate();  // SIGTERM, as at log-out
    // The desk must end by itself within 5 s of the signal. It does not wait for TearDown's kill.
    ASSERT_TRUE(desk.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit) << desk.readAll().toStdString();
    // A normal exit with code 0 shows that the signal was caught and turned into an orderly end,
    // not the default termination.
    EXPECT_EQ(desk.exitCode(), 0);
    QFile runLog(QString::fromStdString(testenv::appDir()) + QStringLiteral("/TeleLogs.txt"));
    ASSERT_TRUE(runLog.open(QIODevice::ReadOnly));
    // The run log's lines are split on CRLF, and empty pieces are dropped.
    const QStringList lines = QString::fromUtf8(runLog.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The last line must be the "结束运行" entry, written by the closing steps that the signal ran.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("结束运行"))) << lines.last().toStdString();
}

}  // namespace

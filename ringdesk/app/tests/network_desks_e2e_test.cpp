// SPDX-License-Identifier: GPL-3.0-or-later
// Two ringdesk programs in network mode on one PostgreSQL database, both linked to a real
// `ringwatch --headless` that has boxsim as its box: every call reaches both desks and is stored
// once.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "servicechain.h"
#include "testdatabase.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"
#include "xvfbdisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <array>

namespace {

// The window title the Xvfb display is searched for, one window per desk.
const QString kTitle = QStringLiteral("来电管理");

class NetworkDesksE2E : public testing::Test {
protected:
    void SetUp() override
    {
        // Without Xvfb the desks have no display to run on, so the test is skipped rather than
        // failed.
        if (!XvfbDisplay::available())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        // Set in this process's environment, which startDesk copies for each desk.
        qputenv("RINGSUITE_LANGID", "2052");
        // prepareDesk points the settings file at each desk's copy; TearDown puts this name back.
        m_iniFile = IniFileName();  // the desks' settings files take its place for a while
        db = std::make_unique<TestDatabase>(SqlEngine::Postgres);
        ASSERT_TRUE(db->ok()) << db->error().toStdString();
        display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(display->started());
        ASSERT_TRUE(chain.start());
    }
    void TearDown() override
    {
        // Each desk still running gets terminate and 10 seconds, then kill and 5 more. The desks
        // are stopped before the service and the display go.
        for (QProcess& desk : desks) {
            if (desk.state() != QProcess::NotRunning) {
                desk.terminate();
                if (!desk.waitForFinished(10000)) {
                    desk.kill();
                    desk.waitForFinished(5000);
                }
            }
        }
        chain.service.reset();
        display.reset();
        // Restored only if SetUp got as far as saving it.
        if (!m_iniFile.empty())
            SetIniFileName(m_iniFile);
    }

    // A desk's folders and settings file: the shared database, network mode, connect at start.
    QString prepareDesk(int n)
    {
        // desk1 or desk2 under the test root, with an app and a run folder.
        const QString dir = QString::fromStdString(testenv::root()) + QStringLiteral("/desk%1").arg(n);
        QDir().mkpath(dir + QStringLiteral("/app"));
        QDir().mkpath(dir + QStringLiteral("/run"));
        // The run folder is readable, writable and enterable by its owner only.
        QFile::setPermissions(dir + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The database settings go into the current settings file, which is then copied: the
        // original for desk 1, and desk 1's copy for desk 2.
        db->writeIniSettings();
        // QFile::copy does not overwrite, so a file left by an earlier run is removed first.
        QFile::remove(dir + QStringLiteral("/app/ringdesk.ini"));  // an earlier test's
        QFile::copy(QString::fromStdString(IniFileName()), dir + QStringLiteral("/app/ringdesk.ini"));
        SetIniFileName((dir + QStringLiteral("/app/ringdesk.ini")).toStdString());
        // Network mode, connecting at start to the service on loopback at the chain's port.
        WriteIniBool("System", "UseSocket", true);
        WriteIniBool("System", "AutoConnServer", true);
        WriteIniString("System", "SocketAddress", "127.0.0.1");
        WriteIniInteger("System", "SocketPort", chain.port);
        // Read here, so a test must set checkInterval before startBothDesks.
        WriteIniInteger("System", "CheckConnectInterval", checkInterval);
        return dir;
    }

    void startDesk(QProcess& desk, const QString& dir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each desk draws on the Xvfb display through xcb and keeps its files in its own folders.
        env.insert(QStringLiteral("DISPLAY"), display->name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("RINGSUITE_APPDIR"), dir + QStringLiteral("/app"));
        env.insert(QStringLiteral("RINGSUITE_RUNDIR"), dir + QStringLiteral("/run"));
        desk.setProcessEnvironment(env);
        // stdout and stderr share one channel, so readAll in a failure message shows both.
        desk.setProcessChannelMode(QProcess::MergedChannels);
        desk.start(QStringLiteral(RINGDESK_PROGRAM), {});
        // Only the start is awaited; startBothDesks checks the link.
        ASSERT_TRUE(desk.waitForStarted(5000));
    }

    // Both desks on the shared database, linked to the service.
    void startBothDesks()
    {
        // Both files are prepared first; afterwards the settings file named is desk 2's.
        const QString first = prepareDesk(1);
        const QString second = prepareDesk(2);
        {
            // The schema is made once, before the desks start side by side.
            SetIniFileName((first + QStringLiteral("/app/ringdesk.ini")).toStdString());
            // A data module opened with desk 1's settings connects and makes the schema, so two
            // desks starting together do not both make it. It closes at the end of the block.
            TdmTele dm;
            ASSERT_TRUE(dm.connected());
        }
        startDesk(desks[0], first);
        startDesk(desks[1], second);
        // The service has up to 30 seconds to count both desks; a failure prints the service's
        // lines and desk 1's output.
        ASSERT_TRUE(waitFor([&] { return chain.connections() == 2; }, 30000))
            << chain.service->lines().join(u'\n').toStdString() << desks[0].readAll().toStdString();
    }

    int storedCalls(const QString& number)
    {
        QSqlQuery q(db->db());
        // Counts on the test's own connection, with the table and column in lower case. Returns -1
        // when the query fails, so a failure never reads as zero.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"logs\" WHERE \"tele\" = ?"));
        q.addBindValue(number);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    ServiceChain chain;
    // A reference into chain, valid because chain is declared first.
    BoxSimProcess& sim = chain.sim;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<XvfbDisplay> display;
    std::array<QProcess, 2> desks;
    // Seconds between the desks' link checks, written into each settings file.
    int checkInterval = 60;
    std::string m_iniFile;
};

TEST_F(NetworkDesksE2E, EveryCallReachesBothDesksAndIsStoredOnce)
{
    startBothDesks();
    // An ASSERT inside startBothDesks only leaves that helper; this check ends the test.
    if (HasFatalFailure())
        return;
    // Both main windows must be up before any call is made.
    ASSERT_TRUE(waitFor([&] { return display->viewableWindows(kTitle).size() == 2; }, 30000));

    for (const QString& number : {QStringLiteral("13800138000"), QStringLiteral("02088886666")}) {
        SCOPED_TRACE(number.toStdString());
        ASSERT_TRUE(sim.command(QStringLiteral("call ") + number));
        // At least one row per call is awaited here; exactly one is checked after both calls, when
        // any second row has had longer to arrive.
        ASSERT_TRUE(waitFor([&] { return storedCalls(number) >= 1; }, 15000));
    }
    // Both desks stay linked; each call is one row however many desks handled it.
    EXPECT_EQ(storedCalls(QStringLiteral("13800138000")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("02088886666")), 1);
    EXPECT_EQ(display->viewableWindows(kTitle).size(), 2);
    for (QProcess& desk : desks)
        EXPECT_EQ(desk.state(), QProcess::Running);
}

TEST_F(NetworkDesksE2E, BothDesksReconnectToARestartedServiceAndGetEveryCallOnce)
{
    // One-second checks, so the desks notice the restarted service quickly.
    checkInterval = 1;
    startBothDesks();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(sim.command(QStringLiteral("call 13800138000")));
    ASSERT_TRUE(waitFor([&] { return storedCalls(QStringLiteral("13800138000")) == 1; }, 15000));

    // The service stops and starts again; the desks were not told.
    chain.service.reset();
    // The old service is destroyed before the new one starts. The desks keep their settings and
    // must find the new service on their own.
    chain.service = std::make_unique<RingwatchProcess>();
    // The Start: line shows the new service is ready.
    ASSERT_TRUE(chain.service->started() && chain.service->waitForLine(QStringLiteral("Start: ")));
    // Only the desks' own one-second checks can bring the count back to two.
    ASSERT_TRUE(waitFor([&] { return chain.connections() == 2; }, 30000))
        << "the desks did not reconnect: " << chain.service->lines().join(u'\n').toStdString();

    ASSERT_TRUE(sim.command(QStringLiteral("call 02088886666")));
    ASSERT_TRUE(waitFor([&] { return storedCalls(QStringLiteral("02088886666")) >= 1; }, 15000));
    // A plain one-second wait, with events still processed, for a duplicate row to show up.
    waitFor([] { return false; }, 1000);  // a second row would come within this
    EXPECT_EQ(storedCalls(QStringLiteral("13800138000")), 1);
    EXPECT_EQ(storedCalls(QStringLiteral("02088886666")), 1);
    for (QProcess& desk : desks)
        EXPECT_EQ(desk.state(), QProcess::Running);
}

}  // namespace

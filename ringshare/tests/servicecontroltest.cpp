// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of VeskService against a stand-in system manager on a private bus.
#include "ringshare.h"
#include "childprocess.h"

#include "testing/testenvironment.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class ServiceControl : public ::testing::Test {
protected:
    // A private bus with the stand-in manager on it, in the given mode; the library is pointed at
    // it as the system bus.
    void startManager(const std::string& mode)
    {
        const std::string config = testenv::runDir() + "/bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>custom</type>"
               "<listen>unix:path="
            << testenv::runDir()
            << "/system_bus</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy>"
               "</busconfig>\n";
        // With --print-address the daemon writes its address as its first line of output, and
        // readLine waits for that line.
        m_bus = std::make_unique<RunningChild>(std::vector<std::string>{
            "dbus-daemon", "--nofork", "--print-address", "--config-file=" + config});
        const std::string address = m_bus->readLine();
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        m_manager = std::make_unique<RunningChild>(std::vector<std::string>{FAKE_SYSTEMD, mode});
        ASSERT_EQ(m_manager->readLine(), "ready");
    }

    // The manager is stopped before its bus. The test that loops over modes also calls this
    // between modes; reset on an empty pointer does nothing.
    void TearDown() override
    {
        m_manager.reset();
        m_bus.reset();
    }

    std::unique_ptr<RunningChild> m_bus, m_manager;
};

TEST_F(ServiceControl, StartAndStopWaitUntilTheUnitSettles)
{
    startManager("settles");
    auto start = Clock::now();
    EXPECT_EQ(StartVeskService(), -1) << GetShareLastError();
    // Queued, then activating: the answer comes only once the unit is active.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450));
    start = Clock::now();
    EXPECT_EQ(StopVeskService(), -1) << GetShareLastError();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450));
}

TEST_F(ServiceControl, UnitThatFailsToStartGivesFalse)
{
    startManager("fails");
    EXPECT_EQ(StartVeskService(), 0);
    EXPECT_STREQ(GetShareLastError(), "VeskService.service is failed");
    EXPECT_EQ(StopVeskService(), -1) << "a failed unit counts as stopped";
}

TEST_F(ServiceControl, MissingUnitOrNoRightGivesFalseAtOnce)
{
    // Each mode gets a fresh bus and manager, and TearDown at the end of the loop removes them.
    for (const char* mode : {"missing", "denied"}) {
        startManager(mode);
        const auto start = Clock::now();
        EXPECT_EQ(StartVeskService(), 0) << mode;
        EXPECT_EQ(StopVeskService(), 0) << mode;
        // Both calls together must finish well within 2 seconds, because a refused unit is
        // reported without any waiting for it to settle.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000)) << mode;
        EXPECT_STRNE(GetShareLastError(), "") << mode;
        TearDown();
    }
}

TEST(ServiceControlNoBus, NoManagerGivesFalseAtOnce)
{
    // A socket path with nothing listening on it, so the library cannot reach any manager.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + testenv::runDir() + "/no-bus-here").c_str(), 1);
    const auto start = Clock::now();
    EXPECT_EQ(StartVeskService(), 0);
    EXPECT_EQ(StopVeskService(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_STREQ(GetShareLastError(), "no service manager on the system bus");
}

}  // namespace

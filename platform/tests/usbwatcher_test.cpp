// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usbpollingsource.h"
#include "platform/usbwatcher.h"

#include "testing/qtmessagelog.h"
#include "testing/waitfor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>
#include <thread>

#include <libusb.h>

using namespace platform;

namespace {

// Reports whatever the test tells it, from a thread of its own like libusb's event thread.
class ScriptedSource : public UsbEventSource {
public:
    // Only keeps the callback: nothing is reported until fire() is called, and start() always
    // succeeds.
    bool start(Report report) override
    {
        m_report = std::move(report);
        return true;
    }
    void fire(bool arrived)
    {
        // The report runs on a separate thread, as with libusb's event thread, so TUSB sees it off
        // the main thread. Because of the join, the report has been handed over by the time fire()
        // returns.
        std::thread t([this, arrived] { m_report(arrived); });
        t.join();
    }

private:
    Report m_report;
};

// Counts the callbacks and records the last code and the thread they ran on, for checks on the
// main thread.
struct Seen {
    int arrivals = 0;
    int removals = 0;
    int lastCode = 0;
    QThread* thread = nullptr;
};

// Both callbacks hold seen by reference, so seen must outlive every event the watcher handles in
// the test.
void watch(TUSB& usb, Seen& seen)
{
    usb.OnArrival = [&seen](TUSB*, int code) {
        ++seen.arrivals;
        seen.lastCode = code;
        seen.thread = QThread::currentThread();
    };
    usb.OnRemove = [&seen](TUSB*, int code) {
        ++seen.removals;
        seen.lastCode = code;
        seen.thread = QThread::currentThread();
    };
}

}  // namespace

TEST(TUSB, OneArrivalAndOneRemovalEachCallTheirCallbackOnceOnTheMainThread)
{
    auto source = std::make_unique<ScriptedSource>();
    ScriptedSource* script = source.get();
    TUSB usb(std::move(source));
    ASSERT_TRUE(usb.watching());
    Seen seen;
    watch(usb, seen);

    script->fire(true);
    // The callback runs later on the main thread, here while waitFor is waiting, never inside
    // fire().
    EXPECT_EQ(seen.arrivals, 0);  // handed over, not yet handled
    ASSERT_TRUE(waitFor([&] { return (seen.arrivals) == (1); }, 1000));
    EXPECT_EQ(seen.lastCode, DBT_DEVICEARRIVAL);
    EXPECT_EQ(seen.thread, QThread::currentThread());

    script->fire(false);
    ASSERT_TRUE(waitFor([&] { return (seen.removals) == (1); }, 1000));
    EXPECT_EQ(seen.lastCode, DBT_DEVICEREMOVECOMPLETE);
    // One more round of event processing shows that neither report arrives a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.arrivals, 1);
    EXPECT_EQ(seen.removals, 1);
}

TEST(TUSB, OnlyArrivalAndRemovalAreHandledAndAThrowingCallbackIsLoggedNotPassedOn)
{
    TUSB usb(std::make_unique<ScriptedSource>());
    // With no callbacks assigned, an event is ignored without throwing.
    EXPECT_NO_THROW(usb.handleDeviceChange(DBT_DEVICEARRIVAL));  // nothing assigned yet

    Seen seen;
    watch(usb, seen);
    // Only DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE reach a callback; 0x0007 is neither.
    usb.handleDeviceChange(0x0007);  // other events are not handled
    EXPECT_EQ(seen.arrivals + seen.removals, 0);

    QtMessageLog log;
    // The exception stays inside handleDeviceChange, and its message goes to the Qt log after "USB
    // device change: ".
    usb.OnRemove = [](TUSB*, int) { throw std::runtime_error("boom"); };
    EXPECT_NO_THROW(usb.handleDeviceChange(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(log.lines(), QStringList{"USB device change: boom"});

    // The watcher goes on after it.
    usb.handleDeviceChange(DBT_DEVICEARRIVAL);
    EXPECT_EQ(seen.arrivals, 1);
    EXPECT_EQ(seen.lastCode, DBT_DEVICEARRIVAL);
}

TEST(PollingUsbEventSource, ReportsEachDeviceThatCameOrWent)
{
    std::set<uint64_t> present = {1, 2};
    PollingUsbEventSource source([&] { return present; }, 60000);
    std::vector<bool> reports;
    ASSERT_TRUE(source.start([&](bool arrived) { reports.push_back(arrived); }));
    // The first poll sets the baseline, so devices already present are not reported.
    source.poll();
    EXPECT_TRUE(reports.empty());
    present = {2, 3, 4};
    source.poll();
    // Going from {1,2} to {2,3,4}, device 1 went (false) and 3 and 4 came (true, true), with the
    // removal listed first.
    EXPECT_EQ(reports, (std::vector<bool>{false, true, true}));
    reports.clear();
    // An unchanged set reports nothing.
    source.poll();
    EXPECT_TRUE(reports.empty());
}

TEST(TUSB, TheLibusbWatcherWatchesWhereverLibusbWorksAndReportsNothingByItself)
{
    libusb_context* context = nullptr;
    // libusb is probed directly to learn whether the default watcher should be watching on this
    // machine.
    const bool libusbWorks = libusb_init(&context) == 0;
    if (libusbWorks)
        libusb_exit(context);

    // Twice: a watcher that went away must leave libusb usable for the next one.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // TUSB is built without a source here and is expected to watch exactly when libusb
        // initialises.
        TUSB usb;
        EXPECT_EQ(usb.watching(), libusbWorks);
        Seen seen;
        watch(usb, seen);
        // Devices present before the start are not reported as arrivals.
        ASSERT_TRUE(waitForPostedEvents());
        EXPECT_EQ(seen.arrivals + seen.removals, 0);
    }
}

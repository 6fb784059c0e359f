// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/usblink.h"

#include "platform/ch375fake.h"

#include "testing/waitfor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace boxlink;
using platform::FakeCh375Library;
using Calls = std::vector<std::string>;

namespace {

// lib is declared before link, so link is destroyed first and never outlives the fake library it
// uses. The sink joins key and text with "|" so tests can check both parts. The sleep only records
// its duration, so nothing waits.
struct Harness {
    explicit Harness(UsbBoxes boxes) : link(boxes, lib)
    {
        link.setMessageSink(
            [this](const QString& key, const QString& text) { messages << key + "|" + text; });
        link.setSleep([this](int ms) { sleeps.push_back(ms); });
    }
    FakeCh375Library lib;
    UsbLink link;
    QStringList messages;
    std::vector<int> sleeps;
};

}  // namespace

TEST(UsbLinkService, OpensDeviceZeroWithItsTimeoutsAndRoutine)
{
    Harness h(UsbBoxes::One);
    // Three devices are present, yet UsbBoxes::One opens device 0 only.
    h.lib.setPresent(3);
    EXPECT_TRUE(h.link.openUsb());
    EXPECT_TRUE(h.link.UsbOpen());
    EXPECT_EQ(h.lib.calls(), (Calls{"open 0", "timeout 0 500 500", "routine 0"}));
    EXPECT_TRUE(h.messages.isEmpty());

    // A second open closes device 0 first.
    EXPECT_TRUE(h.link.openUsb());
    // Reopening first drops the routine and closes device 0, then repeats the full open sequence.
    EXPECT_EQ(h.lib.calls(), (Calls{"open 0", "timeout 0 500 500", "routine 0", "unroutine 0", "close 0",
                                    "open 0", "timeout 0 500 500", "routine 0"}));
    h.link.closeUsb();
    EXPECT_FALSE(h.link.UsbOpen());
    EXPECT_FALSE(h.lib.isOpen(0));
}

TEST(UsbLinkService, FailuresShowTheirMessages)
{
    Harness h(UsbBoxes::One);
    EXPECT_FALSE(h.link.openUsb());
    EXPECT_FALSE(h.link.UsbOpen());
    // A failed open gives a message with an empty key and does no sleeping.
    EXPECT_EQ(h.messages, QStringList{"|无法打开USB设备"});
    EXPECT_TRUE(h.sleeps.empty());

    h.messages.clear();
    h.lib.setPresent(1);
    h.lib.setRoutineRefused(true);
    EXPECT_TRUE(h.link.openUsb());
    // A refused routine leaves the device open and only reports the message.
    EXPECT_TRUE(h.link.UsbOpen());  // open even without its routine
    EXPECT_EQ(h.messages, QStringList{"|无法调用中断"});

    // Closing a link that is not open touches nothing.
    Harness closed(UsbBoxes::One);
    closed.link.closeUsb();
    EXPECT_TRUE(closed.lib.calls().empty());
}

TEST(UsbLinkClient, TwoBoxesOpenBothAndWaitOneSecondAtTheThird)
{
    Harness h(UsbBoxes::UpToEight);
    h.lib.setPresent(2);
    EXPECT_TRUE(h.link.openUsb());
    EXPECT_EQ(h.link.UsbCount(), 2);
    // Only the last eight calls are compared. Device 2 is tried, fails, is tried again after one
    // 1000 ms sleep, and then probing stops.
    EXPECT_EQ(h.sleeps, std::vector<int>{1000});
    const Calls calls = h.lib.calls();
    const Calls tail(calls.end() - 8, calls.end());
    EXPECT_EQ(tail, (Calls{"open 0", "timeout 0 500 500", "routine 0", "open 1", "timeout 1 500 500",
                           "routine 1", "open 2", "open 2"}));
    EXPECT_TRUE(h.messages.isEmpty());

    h.link.closeUsb();
    EXPECT_EQ(h.link.UsbCount(), 0);
    EXPECT_FALSE(h.lib.isOpen(0));
    EXPECT_FALSE(h.lib.isOpen(1));
}

TEST(UsbLinkClient, ARefusedRoutineShowsTheTranslatedMessageAndStillCounts)
{
    Harness h(UsbBoxes::UpToEight);
    h.lib.setPresent(1);
    h.lib.setRoutineRefused(true);
    EXPECT_TRUE(h.link.openUsb());
    EXPECT_EQ(h.link.UsbCount(), 1);
    // In UpToEight mode the message carries the key "CannotRunInterrupt", whereas UsbBoxes::One
    // reported the same text with an empty key.
    EXPECT_EQ(h.messages, QStringList{"CannotRunInterrupt|无法调用中断"});
}

TEST(UsbLinkClient, AMissingLibraryIsReportedOnceAndEveryOpenFails)
{
    Harness h(UsbBoxes::UpToEight);
    h.lib.setLoaded(false);
    h.lib.setPresent(2);
    EXPECT_FALSE(h.link.openUsb());
    EXPECT_FALSE(h.link.openUsb());
    EXPECT_EQ(h.link.UsbCount(), 0);
    // Two opens produce a single message, so the missing library is reported only once.
    EXPECT_EQ(h.messages, QStringList{"|Cannot Find CH375DLL.DLL"});
}

TEST(UsbLinkClient, BytesOfEveryBoxArriveOnTheMainThread)
{
    Harness h(UsbBoxes::UpToEight);
    h.lib.setPresent(2);
    ASSERT_TRUE(h.link.openUsb());
    QSignalSpy spy(&h.link, &UsbLink::received);
    QThread* handledOn = nullptr;
    // handledOn captures the thread that runs the received handler. Comparing it with the test
    // thread shows where delivery happens, whatever thread raised the interrupt.
    QObject::connect(&h.link, &UsbLink::received, [&] { handledOn = QThread::currentThread(); });
    ASSERT_TRUE(h.lib.interrupt(1, "one"));
    ASSERT_TRUE(h.lib.interrupt(0, "two"));
    // waitFor gives up after 1000 ms. The signals keep interrupt order, box 1 before box 0.
    ASSERT_TRUE(waitFor([&] { return (spy.size()) == (2); }, 1000));
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), QByteArray("one"));
    EXPECT_EQ(spy.at(1).at(0).toByteArray(), QByteArray("two"));
    EXPECT_EQ(handledOn, QThread::currentThread());
}

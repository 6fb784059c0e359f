// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ch375fake.h"
#include "platform/ch375libusb.h"
#include "platform/ch375receiver.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <thread>

using namespace platform;

TEST(Ch375Receiver, BytesReadOnTheReaderThreadAreHandledOnTheMainThread)
{
    FakeCh375Library lib;
    lib.setPresent(1);
    ASSERT_NE(lib.openDevice(0), Ch375Library::kInvalidHandle);
    Ch375Receiver receiver(lib);
    ASSERT_TRUE(receiver.install(0));

    QThread* handledOn = nullptr;
    QByteArray got;
    QObject::connect(&receiver, &Ch375Receiver::bytesReceived, [&](int index, const QByteArray& bytes) {
        EXPECT_EQ(index, 0);
        handledOn = QThread::currentThread();
        got += bytes;
    });
    QSignalSpy spy(&receiver, &Ch375Receiver::bytesReceived);

    const std::string chunk("\x55\x55\x04\x00\xff", 5);
    ASSERT_TRUE(lib.interrupt(0, chunk));
    // The reader thread is done, but nothing was handled yet: the chunk waits for the main loop.
    EXPECT_NE(lib.lastRoutineThread(), std::this_thread::get_id());
    EXPECT_EQ(spy.size(), 0);
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(handledOn, QThread::currentThread());
    EXPECT_EQ(got, QByteArray(chunk.data(), 5));
}

TEST(Ch375Receiver, AFailedReadHandsOverNothing)
{
    FakeCh375Library lib;
    lib.setPresent(1);
    lib.openDevice(0);
    Ch375Receiver receiver(lib);
    ASSERT_TRUE(receiver.install(0));
    QSignalSpy spy(&receiver, &Ch375Receiver::bytesReceived);
    lib.setReadFails(true);
    ASSERT_TRUE(lib.interrupt(0, "abc"));
    EXPECT_FALSE(spy.wait(100));
}

TEST(Ch375Receiver, RoutinesAreRemovedWhenTheReceiverGoes)
{
    FakeCh375Library lib;
    lib.setPresent(2);
    lib.openDevice(1);
    {
        Ch375Receiver receiver(lib);
        ASSERT_TRUE(receiver.install(1));
        EXPECT_FALSE(receiver.install(0));  // not open
        EXPECT_FALSE(receiver.install(8));
    }
    EXPECT_FALSE(lib.interrupt(1, "x"));
}

// This machine has no USB bus: the libusb binding answers every box as absent.
TEST(LibusbCh375Library, WithoutBoxesEveryDeviceOperationFails)
{
    LibusbCh375Library lib;
    if (!lib.loaded()) {
        EXPECT_FALSE(lib.initError().empty());
    }
    for (int index : {0, 7, 8, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lib.openDevice(index), Ch375Library::kInvalidHandle);
        EXPECT_FALSE(lib.setIntRoutine(index, [](const uint8_t*) {}));
        uint8_t buffer[256];
        uint32_t length = sizeof buffer;
        EXPECT_FALSE(lib.readData(index, buffer, length));
        lib.setTimeout(index, 500, 500);
        lib.closeDevice(index);
    }
}

TEST(LibusbCh375Library, KnowsTheWchIds)
{
    EXPECT_TRUE(isCh375Id(0x4348, 0x5537));
    EXPECT_TRUE(isCh375Id(0x1A86, 0x5537));
    EXPECT_FALSE(isCh375Id(0x1A86, 0x7523));  // a CH340 serial adapter is a tty, not a box
    EXPECT_FALSE(isCh375Id(0x0000, 0x5537));
}

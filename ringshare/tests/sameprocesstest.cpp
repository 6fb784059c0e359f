// SPDX-License-Identifier: GPL-3.0-or-later
// A program that holds the service window itself: requests from the window's own thread could
// never be answered and fail at once; from another thread they are delivered.
#include "ringshare.h"
#include "platform/windowendpoint.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SameProcess, RequestFromTheWindowsThreadFailsAtOnceFromAnotherThreadIsDelivered)
{
    ASSERT_EQ(OpenMapFile(), -1);
    platform::WindowEndpoint window([](uint32_t, intptr_t, intptr_t code) -> intptr_t {
        if (code == 11)
            SetComportState(-1);
        return 0;
    });
    SetServerHandle(static_cast<int32_t>(window.handle()));
    SetComportState(0);

    const auto start = Clock::now();
    EXPECT_EQ(OpenComPort(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_STRNE(GetShareLastError(), "");

    std::atomic<int32_t> result{1};
    std::thread worker([&] { result = OpenComPort(); });
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (result == 1 && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(result, -1);
    CloseMapFile();
}

}  // namespace

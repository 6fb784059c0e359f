// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/endpointnotifier.h"
#include "platform/windowmessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace boxlink;

TEST(EndpointNotifier, SendsWmUserWithTheCodeToTheHandle)
{
    const platform::WindowHandle handle = platform::allocateWindowHandle();
    std::vector<intptr_t> seen;
    platform::registerLocalHandler(handle,
                                   [&](uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
                                       EXPECT_EQ(message, platform::WM_USER);
                                       EXPECT_EQ(wParam, 0);
                                       seen.push_back(lParam);
                                       return 0;
                                   });
    EndpointNotifier notifier;
    notifier.notify(static_cast<int32_t>(handle), kNoticeCall);
    notifier.notify(0, kNoticeUsbChange);  // nobody
    notifier.notify(static_cast<int32_t>(handle), kNoticeUsbChange);
    platform::unregisterLocalHandler(handle);
    EXPECT_EQ(seen, (std::vector<intptr_t>{kNoticeCall, kNoticeUsbChange}));
}

// A process that accepts the notice but never answers (stopped or hung) must not hold the sender
// for ever when a time limit is set.
TEST(EndpointNotifier, GivesUpOnAReceiverThatNeverAnswers)
{
    // A handle of no window of ours, served by a socket that accepts and stays silent.
    const auto handle = static_cast<platform::WindowHandle>(0x7F000001);
    const std::string path = platform::endpointSocketPath(handle);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(addr.sun_path));
    std::strcpy(addr.sun_path, path.c_str());
    unlink(path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    EndpointNotifier notifier(200);
    const auto started = std::chrono::steady_clock::now();
    notifier.notify(static_cast<int32_t>(handle), kNoticeCall);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(10));

    close(listener);
    unlink(path.c_str());
}

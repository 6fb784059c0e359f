#include "boxlink/endpointnotifier.h"
#include "platform/windowmessage.h"

#include <gtest/gtest.h>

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

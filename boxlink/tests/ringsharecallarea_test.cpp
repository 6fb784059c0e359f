#include "boxlink/endpointnotifier.h"
#include "boxlink/ringsharecallarea.h"
#include "platform/windowmessage.h"
#include "ringshare/ringshare.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace boxlink;

TEST(RingshareCallArea, CallsAndPortStateGoIntoTheSharedArea)
{
    ASSERT_NE(OpenMapFile(), 0);
    ClearShareData();
    RingshareCallArea area;
    const QDateTime when(QDate(2009, 5, 1), QTime(12, 34));
    EXPECT_EQ(area.addCall("88886666", when), 1);
    EXPECT_EQ(area.addCall("13900001111", when.addSecs(60)), 2);
    char text[32] = {};
    char* buffer = text;
    double time = 0;
    ASSERT_NE(ReadLastData(&buffer, &time), 0);
    EXPECT_STREQ(text, "13900001111");
    EXPECT_DOUBLE_EQ(time, toOleDate(when.addSecs(60)));
    EXPECT_NEAR(toOleDate(when), 39934.5236111, 1e-6);

    area.setComportState(-1);
    area.setComPort(255);
    EXPECT_EQ(GetComportState(), -1);
    EXPECT_EQ(ReadComPort() & 0xFF, 255);
    SetClientHandle(1234);
    EXPECT_EQ(area.clientHandle(), 1234);
    SetClientHandle(0);
    CloseMapFile();
}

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
    notifier.notify(0, kNoticeUsbChange); // nobody
    notifier.notify(static_cast<int32_t>(handle), kNoticeUsbChange);
    platform::unregisterLocalHandler(handle);
    EXPECT_EQ(seen, (std::vector<intptr_t>{kNoticeCall, kNoticeUsbChange}));
}

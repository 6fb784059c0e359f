/*
 * Checks that RingshareCallArea writes each call and the port state into the shared mapping, read
 * back through the ringshare C functions. The mapping is opened and cleared first so the call
 * count starts from zero.
 */
#include "boxlink/ringsharecallarea.h"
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
    // The OLE date counts days as its integer part and the time of day as the fraction: 12:34 is
    // 754 of 1440 minutes, which gives 0.5236111.
    EXPECT_NEAR(toOleDate(when), 39934.5236111, 1e-6);

    area.setComportState(-1);
    area.setComPort(255);
    EXPECT_EQ(GetComportState(), -1);
    EXPECT_EQ(ReadComPort() & 0xFF, 255);
    // The handle is set through the C API and read through the area, so both sides share one
    // field; it is reset to 0 before the mapping closes.
    SetClientHandle(1234);
    EXPECT_EQ(area.clientHandle(), 1234);
    SetClientHandle(0);
    CloseMapFile();
}

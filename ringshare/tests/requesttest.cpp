// SPDX-License-Identifier: GPL-3.0-or-later
// Control requests in a process with no service window.
#include "ringshare.h"
#include "rawarea.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each test opens the area, expecting -1, and closes it afterwards; no window is registered to
// answer requests.
class Request : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OpenMapFile(), -1); }
    void TearDown() override { CloseMapFile(); }
};

TEST_F(Request, ChangeComPortOutOfRangeFailsAndChangesNothing)
{
    SetComPort(2);
    SetComportState(-1);
    const RawArea before = RawArea::load();
    // Each of these ports has a low byte of 6 or more. 0x106 checks that only the low byte counts,
    // in the same way that 0x100 is taken as 0 below.
    for (int port : {6, 255, -1, 0x106}) {
        const auto start = Clock::now();
        EXPECT_EQ(ChangeComPort(port), 0) << port;
        EXPECT_STREQ(GetShareLastError(), "COM端口超出范围") << port;
        // Staying under 450 ms shows that no request was sent, since an unanswered request waits
        // at least 500 ms.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450)) << "nothing is sent, no wait";
    }
    EXPECT_EQ(RawArea::load().bytes, before.bytes);
    EXPECT_EQ(ReadComPort(), 2);
}

TEST_F(Request, WithoutServerHandleWaitsAndReadsTheUntouchedField)
{
    SetServerHandle(0);
    SetComportState(-1);
    const auto start = Clock::now();
    // The request goes unanswered, so after the wait the result is read from the COM state set
    // just above.
    EXPECT_EQ(ChangeComPort(0x100), -1) << "low byte 0 is in range; the field is read as it stands";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_STREQ(GetShareLastError(), "no service window took the control request");
    EXPECT_EQ(RawArea::load().bytes[8], 0) << "the port was stored first";
    // The new port is stored even though no request is answered.
    EXPECT_EQ(ChangeSocketPort(4000), 0);
    EXPECT_EQ(ReadSocketPort(), 4000);
}

TEST_F(Request, HandleNobodyListensOnIsNotWaitedFor)
{
    // A nonzero handle that no window owns fails at once, with no 500 ms wait.
    SetServerHandle(0x7FFFFF01);
    SetSocketState(-1);
    const auto start = Clock::now();
    EXPECT_EQ(OpenSocket(), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_STREQ(GetShareLastError(), "no service window took the control request");
}

TEST_F(Request, DialTeleNoNeedsAnOpenPortAndANumber)
{
    SetServerHandle(0);
    SetDialNo("10086");
    SetComportState(0);
    EXPECT_EQ(DialTeleNo(""), 0) << "port closed";
    EXPECT_EQ(DialTeleNo("95555"), 0) << "port closed";
    EXPECT_STREQ(ReadDialNo(), "10086") << "nothing stored while the port is closed";

    SetComportState(-1);
    SetDialNo("");
    // With a null or empty argument the stored dial number is used, so the call fails only when
    // both are empty.
    EXPECT_EQ(DialTeleNo(nullptr), 0) << "no number anywhere";
    EXPECT_STREQ(GetShareLastError(), "no number to dial");
}

TEST_F(Request, SuccessfulCallClearsTheLastError)
{
    // Port 9 is out of range and sets the error; the next call, even a plain count, clears it.
    EXPECT_EQ(ChangeComPort(9), 0);
    EXPECT_STRNE(GetShareLastError(), "");
    EXPECT_EQ(CountShareData(), 0);
    EXPECT_STREQ(GetShareLastError(), "");
}

}  // namespace

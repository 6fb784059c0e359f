// SPDX-License-Identifier: GPL-3.0-or-later
// Control requests from this process to a service window in another process.
#include "ringshare.h"
#include "childprocess.h"

#include <cstdlib>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHold = std::chrono::milliseconds(150);  // the stand-in holds each request this long

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OpenMapFile(), -1); }
    void TearDown() override
    {
        m_service.reset();
        CloseMapFile();
    }

    void startService(const std::vector<std::string>& env = {})
    {
        m_service = std::make_unique<RunningChild>(std::vector<std::string>{FAKE_SERVICE}, env);
        const std::string ready = m_service->readLine();
        ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        ASSERT_EQ(std::to_string(static_cast<uint32_t>(ReadServerHandle())), ready.substr(6));
    }

    // What the service printed while handling the last request; it must already be there when
    // the request returned.
    std::string handled() { return m_service->readLine(50); }

    std::unique_ptr<RunningChild> m_service;
};

struct Request {
    const char* name;
    int32_t (*call)();
    int32_t result;
    const char* trace;
};

TEST_F(TwoProcesses, EveryRequestReturnsWhatTheServiceLeftAfterHandlingIt)
{
    startService();
    SetComportState(0);
    SetSocketState(0);
    const Request requests[] = {
        {"OpenComPort", OpenComPort, -1, "handled 11"},
        {"CloseComPort", CloseComPort, 0, "handled 10"},
        {"ChangeComPort(3)", [] { return ChangeComPort(3); }, -1, "handled 12 port 3"},
        {"ShowVer", ShowVer, -1, "version"},
        {"ChangeComPort(0)", [] { return ChangeComPort(0); }, 0, "handled 12 port 0"},
        {"OpenSocket", OpenSocket, -1, "handled 21"},
        {"CloseSocket", CloseSocket, 0, "handled 20"},
        {"ChangeSocketPort(4000)", [] { return ChangeSocketPort(4000); }, -1, "handled 22 port 4000"},
        {"ChangeSocketPort(-5)", [] { return ChangeSocketPort(-5); }, 0, "handled 22 port -5"},
        {"ChangeSocketAddress", [] { return ChangeSocketAddress("10.0.0.9"); }, 0, "ignored 23"},
    };
    for (const Request& r : requests) {
        const auto start = Clock::now();
        EXPECT_EQ(r.call(), r.result) << r.name;
        EXPECT_GE(Clock::now() - start, kHold) << r.name;
        EXPECT_EQ(handled(), r.trace) << r.name;
        EXPECT_STREQ(GetShareLastError(), "") << r.name;
    }
    EXPECT_STREQ(ReadSocketAddress(), "10.0.0.9");
    EXPECT_EQ(ReadSocketPort(), -5);
}

TEST_F(TwoProcesses, DialTeleNoDialsOrRedialsOnlyWhileThePortIsOpen)
{
    startService();
    SetComportState(0);
    EXPECT_EQ(DialTeleNo("95555"), 0);
    EXPECT_EQ(handled(), "") << "nothing sent while the port is closed";

    EXPECT_EQ(OpenComPort(), -1);
    EXPECT_EQ(handled(), "handled 11");
    EXPECT_EQ(DialTeleNo("95555"), -1);
    EXPECT_EQ(handled(), "dial 95555");
    EXPECT_EQ(DialTeleNo(""), -1) << "empty: the stored number again";
    EXPECT_EQ(handled(), "dial 95555");
    EXPECT_EQ(DialTeleNo("1234567890123456789012345"), -1);
    EXPECT_EQ(handled(), "dial 12345678901234567890");

    EXPECT_EQ(CloseComPort(), 0);
    EXPECT_EQ(handled(), "handled 10");
    EXPECT_EQ(DialTeleNo(nullptr), 0);
    EXPECT_EQ(handled(), "");
}

TEST_F(TwoProcesses, ServiceThatDiesWhileHandlingReleasesTheRequester)
{
    startService({"FAKE_SERVICE_DIE_ON=31"});
    SetComportState(-1);
    EXPECT_EQ(ShowVer(), -1) << "the field as it stands";
    EXPECT_STREQ(GetShareLastError(), "no service window took the control request");
    EXPECT_EQ(DialTeleNo("10086"), 0) << "a dial nobody took is no success";
}

TEST_F(TwoProcesses, ServiceThatLeftIsNotWaitedFor)
{
    startService();
    // Its endpoint goes; the handle it stored stays behind in the area, as after a crash (a service
    // that ends in order may clear it first, depending on which of input's end and SIGTERM it sees).
    const int32_t left = ReadServerHandle();
    m_service.reset();
    SetServerHandle(left);
    ASSERT_NE(ReadServerHandle(), 0);
    // A long no-service wait: a requester that waited it would show, however loaded the machine.
    setenv("RINGSUITE_NO_SERVICE_WAIT_MS", "10000", 1);
    const auto start = Clock::now();
    SetComportState(-1);
    EXPECT_EQ(CloseComPort(), -1);
    const auto took = Clock::now() - start;
    unsetenv("RINGSUITE_NO_SERVICE_WAIT_MS");
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_STREQ(GetShareLastError(), "no service window took the control request");
}

}  // namespace

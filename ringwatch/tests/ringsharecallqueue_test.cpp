// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ringsharecallqueue.h"

#include "common/inifile.h"
#include "platform/codepage.h"
#include "ringshare/ringshare.h"
#include "ringwatch/servicesettings.h"
#include "ringwatch/tests/fakes.h"
#include "ringwatch/tests/tcpclient.h"
#include "ringwatch/zozovovorosocket.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Tests the OLE date conversions, then `RingshareCallQueue` against the shared call area. Each
// queue test opens the area and empties it first, and closes it afterwards. Numbers cross the area
// in the ANSI code page and times as OLE dates, so the queue's calls are checked against the raw
// area functions in both directions. Removal, clearing, the box session's calls and the state
// fields are covered the same way. The last test runs a `TZozoVovoroSocket` over the queue and a
// fake box, and answers a TCP client from the area.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(8, 7, 6));
// 2024-03-05 is 45356 days after 1899-12-30. 08:07:06 is 29226 seconds, and 29226 / 86400 is about
// 0.33826 of a day.
constexpr double kMomentOle = 45356.0 + (8 * 3600 + 7 * 60 + 6) / 86400.0;

TEST(OleDate, ConvertsBothWays)
{
    EXPECT_DOUBLE_EQ(toOleDate(kMoment), kMomentOle);
    EXPECT_EQ(fromOleDate(kMomentOle), kMoment);
    EXPECT_EQ(fromOleDate(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // For negative values the fraction still counts forward from the day's midnight: -1.25 is day
    // -1, which is 1899-12-29, plus a quarter day, which is 06:00.
    EXPECT_EQ(fromOleDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(toOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // A value a fraction of a millisecond short of a day boundary rounds up to the next midnight.
    EXPECT_EQ(fromOleDate(45356.9999999999), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    const QDateTime withMs(QDate(2024, 3, 5), QTime(23, 59, 59, 999));
    // Milliseconds survive a round trip.
    EXPECT_EQ(fromOleDate(toOleDate(withMs)), withMs);
}

class RingshareQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(OpenMapFile(), 0);
        // Emptying the area here keeps calls from an earlier test out of this one.
        ClearShareData();
    }
    void TearDown() override { CloseMapFile(); }

    RingshareCallQueue queue;
};

TEST_F(RingshareQueueTest, CallsCrossInTheAnsiCodePageAndAsOleDates)
{
    queue.add(QStringLiteral("张三"), kMoment);
    ASSERT_EQ(CountShareData(), 1);
    EXPECT_EQ(std::string(ReadShareNo(0)), platform::utf8ToAnsi("张三"));
    char buffer[32] = {};
    char* p = buffer;
    double time = 0;
    // `ReadShareData` writes the text through `p` into the 32-byte buffer and the time into
    // `time`.
    ASSERT_NE(ReadShareData(0, &p, &time), 0);
    EXPECT_DOUBLE_EQ(time, kMomentOle);

    AddShareData(platform::utf8ToAnsi("李四").c_str(), kMomentOle + 1);
    const auto second = queue.read(1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->number, QStringLiteral("李四"));
    EXPECT_EQ(second->time, kMoment.addDays(1));
    // Index 2 is past the two entries, and -1 is below the range; both give no value.
    EXPECT_FALSE(queue.read(2).has_value());
    EXPECT_FALSE(queue.read(-1).has_value());
}

TEST_F(RingshareQueueTest, RemoveSaysWhetherTheEntryExisted)
{
    AddShareNo("1001");
    AddShareNo("1002");
    // Out-of-range removals return false and leave both entries in place.
    EXPECT_FALSE(queue.remove(5));
    EXPECT_FALSE(queue.remove(-1));
    EXPECT_EQ(queue.count(), 2);
    EXPECT_TRUE(queue.remove(0));
    // After index 0 is removed, the next entry moves down to index 0.
    EXPECT_EQ(std::string(ReadShareNo(0)), "1002");
    queue.clear();
    EXPECT_EQ(CountShareData(), 0);
}

TEST_F(RingshareQueueTest, TheBoxSessionsCallsAndPortStateGoIntoTheArea)
{
    const QDateTime when(QDate(2009, 5, 1), QTime(12, 34));
    // The two calls return 1 and then 2.
    EXPECT_EQ(queue.addCall(QStringLiteral("88886666"), when), 1);
    EXPECT_EQ(queue.addCall(QStringLiteral("13900001111"), when.addSecs(60)), 2);
    char text[32] = {};
    char* buffer = text;
    double time = 0;
    ASSERT_NE(ReadLastData(&buffer, &time), 0);
    EXPECT_STREQ(text, "13900001111");
    // 2009-05-01 is day 39934, and 12:34 is 45240 / 86400, about 0.5236111 of a day. The second
    // call is 60 seconds later.
    EXPECT_NEAR(time, 39934.5236111 + 60.0 / 86400, 1e-6);

    // A set comport state reads back as -1, the same value `setSocketState(true)` stores below.
    queue.setComportState(-1);
    queue.setComPort(255);
    EXPECT_EQ(GetComportState(), -1);
    // Only the low byte is compared.
    EXPECT_EQ(ReadComPort() & 0xFF, 255);
    SetClientHandle(1234);
    EXPECT_EQ(queue.clientHandle(), 1234);
    // The handle and the comport state are put back to 0 before the test ends.
    SetClientHandle(0);
    queue.setComportState(0);
}

TEST_F(RingshareQueueTest, StateFields)
{
    queue.setSocketState(true);
    EXPECT_EQ(GetSocketState(), -1);
    queue.setSocketState(false);
    EXPECT_EQ(GetSocketState(), 0);
    queue.setSocketPort(4123);
    EXPECT_EQ(ReadSocketPort(), 4123);
    queue.setDialNumber(QStringLiteral("0101234"));
    EXPECT_EQ(std::string(ReadDialNo()), "0101234");
    SetDialNo("555");
    EXPECT_EQ(queue.dialNumber(), QStringLiteral("555"));
    SetServerHandle(77);
    EXPECT_EQ(queue.serverHandle(), 77);
    SetServerHandle(0);
}

TEST_F(RingshareQueueTest, ServerAnswersFromTheSharedArea)
{
    // With the settings file removed, the server runs on its defaults.
    SetIniFileName(ServiceSettings::kFileName);
    std::filesystem::remove(IniFileName());
    FakeBoxControl box;
    TZozoVovoroSocket server(queue, box);
    const int port = freeLoopbackPort();
    server.setPort(port);
    server.StartListen();
    ASSERT_TRUE(server.isListening());
    // Listening sets the socket state to -1 and records the port in the area.
    EXPECT_EQ(GetSocketState(), -1);
    EXPECT_EQ(ReadSocketPort(), port);

    AddShareData("1001", kMomentOle);
    AddShareData("1002", kMomentOle + 0.5);
    TcpClient client;
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(client.waitForText(QStringLiteral("127.0.0.1 Link Successful！ 1Call 1")));
    client.clear();
    client.send(QStringLiteral("get all"));
    // `get all` sends each number followed by its time as "yyyy-MM-dd HH:mm:ss", with nothing
    // between the entries. The second call is 0.5 day, or 12 hours, later, so 20:07:06. The queue
    // is then emptied.
    EXPECT_TRUE(client.waitForText(QStringLiteral("1001 2024-03-05 08:07:061002 2024-03-05 20:07:06")));
    EXPECT_TRUE(waitUntil([] { return CountShareData() == 0; }));

    server.StopListen();
    // Stopping sets the socket state back to 0.
    EXPECT_EQ(GetSocketState(), 0);
}

}  // namespace

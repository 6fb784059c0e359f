// SPDX-License-Identifier: GPL-3.0-or-later
// The queue through the C interface, checked on the raw bytes of the area file.
#include "ringshare.h"
#include "rawarea.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// Each test opens the area and expects -1, the library's true, with the error text in the failure
// message; the area is closed again afterwards.
class Queue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OpenMapFile(), -1) << GetShareLastError(); }
    void TearDown() override { CloseMapFile(); }

    // Adds calls "n<i>" at time 45000+i for i from `from` to `to` inclusive, so each entry's place
    // and time can be checked against each other.
    static void addCalls(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            AddShareData(("n" + std::to_string(i)).c_str(), 45000.0 + i);
    }
};

TEST_F(Queue, FreshAreaIsAFileOfZerosWithPrivateMode)
{
    struct stat st {};
    ASSERT_EQ(stat(RawArea::path().c_str(), &st), 0);
    // The size follows from the layout RawArea decodes: a 76-byte head plus 100 entries of 32
    // bytes, 76 + 3200 = 3276.
    EXPECT_EQ(st.st_size, 3276);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.bytes, std::vector<uint8_t>(3276, 0));
}

TEST_F(Queue, AppendWritesEntryAtItsOffsetsOldestFirst)
{
    // The return value is the queue's length after the append.
    EXPECT_EQ(AddShareData("13800138000", 46000.5), 1);
    EXPECT_EQ(AddShareData("", 46001.25), 2);
    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.count(), 2);
    // Byte 76 is the length byte of entry 0's number, 11 for "13800138000".
    EXPECT_EQ(raw.bytes[76], 11);
    EXPECT_EQ(raw.teleNo(0), "13800138000");
    EXPECT_EQ(raw.callTime(0), 46000.5);
    // Entry 1 starts at 76 + 32 = 108; a zero length byte there is an empty number.
    EXPECT_EQ(raw.bytes[108], 0) << "an empty number is an empty TeleNo";
    EXPECT_EQ(raw.callTime(1), 46001.25);
    EXPECT_STREQ(ReadLastNo(), "");
}

TEST_F(Queue, LongNumberIsCutToTwentyBytes)
{
    // An entry holds a length byte and at most 20 characters, and its time sits at byte 24, so a
    // 25-character number keeps only its first 20 characters.
    AddShareData("1234567890123456789012345", 1.0);
    EXPECT_EQ(RawArea::load().teleNo(0), "12345678901234567890");
    EXPECT_STREQ(ReadShareNo(0), "12345678901234567890");
}

TEST_F(Queue, HundredFirstCallDropsTheOldest)
{
    addCalls(1, 100);
    EXPECT_EQ(CountShareData(), 100);
    // The count stays at 100 and every entry moves up one place: index i now holds n(i+2), because
    // n1 was dropped.
    EXPECT_EQ(AddShareData("n101", 45101.0), 100);
    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.count(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(raw.teleNo(i), "n" + std::to_string(i + 2)) << i;
        EXPECT_EQ(raw.callTime(i), 45002.0 + i) << i;
    }
    EXPECT_STREQ(ReadLastNo(), "n101");
}

TEST_F(Queue, AddShareNoStampsTheCurrentLocalTime)
{
    const time_t before = time(nullptr);
    AddShareNo("555");
    tm local{};
    localtime_r(&before, &local);
    // Days since 1899-12-30 for today's date, from the C library's own calendar.
    tm epoch{};
    // tm_year -1 with December 30 is 1899-12-30. Using noon on both dates keeps daylight-saving
    // shifts from changing the rounded day count.
    epoch.tm_year = -1;
    epoch.tm_mon = 11;
    epoch.tm_mday = 30;
    epoch.tm_hour = 12;
    tm today = local;
    today.tm_hour = 12;
    today.tm_min = today.tm_sec = 0;
    const double days = std::round(difftime(timegm(&today), timegm(&epoch)) / 86400.0);
    // The expected value is the whole days plus the fraction of the local day, with three seconds
    // allowed between the clock reading and the append.
    const double expected = days + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    EXPECT_NEAR(RawArea::load().callTime(0), expected, 3.0 / 86400);
}

TEST_F(Queue, GetShareNoTakesTheEntryAndKeepsTheOrder)
{
    // "none" is what the getters answer when there is no call to give.
    EXPECT_STREQ(GetShareNo(0), "none") << "empty queue";
    addCalls(1, 3);
    EXPECT_STREQ(GetShareNo(0), "n1");
    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.count(), 2);
    EXPECT_EQ(raw.teleNo(0), "n2");
    EXPECT_EQ(raw.teleNo(1), "n3");
    EXPECT_EQ(raw.callTime(1), 45003.0);
}

TEST_F(Queue, DeleteFromTheMiddleKeepsTheOrder)
{
    addCalls(1, 5);
    // Indexes count from 0, so index 2 removes n3.
    EXPECT_EQ(DelShareData(2), -1);
    const RawArea raw = RawArea::load();
    ASSERT_EQ(raw.count(), 4);
    const char* expected[] = {"n1", "n2", "n4", "n5"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw.teleNo(i), expected[i]);
    EXPECT_EQ(raw.callTime(2), 45004.0);
}

TEST_F(Queue, OutOfRangeIndexChangesNothing)
{
    addCalls(1, 3);
    const RawArea before = RawArea::load();
    // The list covers past the end, negative indexes and INT32_MIN. None of them may write to the
    // caller's buffer or time, nor change a byte of the file.
    for (int index : {3, 5, -1, 100, INT32_MIN}) {
        EXPECT_EQ(DelShareData(index), -1) << "open area answers true, index " << index;
        EXPECT_STREQ(GetShareNo(index), "none") << index;
        EXPECT_STREQ(ReadShareNo(index), "none") << index;
        char buf[21] = "untouched";
        char* p = buf;
        double t = 7;
        EXPECT_EQ(GetShareData(index, &p, &t), 0) << index;
        EXPECT_STREQ(buf, "untouched");
        EXPECT_EQ(t, 7);
        EXPECT_STREQ(GetShareLastError(), "no call at that place in the queue") << index;
    }
    EXPECT_EQ(RawArea::load().bytes, before.bytes);
}

TEST_F(Queue, DataReadsCopyNumberAndTime)
{
    addCalls(1, 3);
    char buf[21];
    char* p = buf;
    double t = 0;
    // ReadShareData and ReadLastData copy an entry without removing it; GetShareData removes the
    // entry it copies.
    EXPECT_EQ(ReadShareData(1, &p, &t), -1);
    EXPECT_STREQ(buf, "n2");
    EXPECT_EQ(t, 45002.0);
    EXPECT_EQ(ReadLastData(&p, &t), -1);
    EXPECT_STREQ(buf, "n3");
    EXPECT_EQ(t, 45003.0);
    EXPECT_EQ(CountShareData(), 3);

    EXPECT_EQ(GetShareData(0, &p, &t), -1);
    EXPECT_STREQ(buf, "n1");
    EXPECT_EQ(t, 45001.0);
    EXPECT_EQ(CountShareData(), 2);

    // A missing buffer must neither crash nor lose the call.
    char* none = nullptr;
    // A null buffer pointer, a null pointer to it, or a null time each fail with 0 and leave the
    // count at 2.
    EXPECT_EQ(GetShareData(0, &none, &t), 0);
    EXPECT_EQ(GetShareData(0, nullptr, &t), 0);
    EXPECT_EQ(GetShareData(0, &p, nullptr), 0);
    EXPECT_STRNE(GetShareLastError(), "");
    EXPECT_EQ(CountShareData(), 2);
}

TEST_F(Queue, ClearEmptiesTheQueueAndKeepsTheStateFields)
{
    // Every state field in the head is set first, so the test can show that clearing zeroes only
    // the entries.
    SetComportState(-1);
    SetComPort(3);
    SetSocketState(-1);
    SetSocketPort(3825);
    SetSocketAddress("192.168.1.20");
    SetServerHandle(0x12345601);
    SetClientHandle(0x12345602);
    SetDialNo("10086");
    addCalls(1, 4);
    EXPECT_EQ(ClearShareData(), -1);

    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.count(), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(raw.bytes[raw.entry(i)], 0) << i;
    // The head's offsets are: 4 COM state, 8 COM port byte, 12 socket state, 16 socket port, 20
    // address as a length byte plus text, 44 server handle, 48 client handle, 52 dial number.
    EXPECT_EQ(raw.i32(4), -1);
    EXPECT_EQ(raw.bytes[8], 3);
    EXPECT_EQ(raw.i32(12), -1);
    EXPECT_EQ(raw.i32(16), 3825);
    EXPECT_EQ(raw.text(20), "192.168.1.20");
    EXPECT_EQ(raw.i32(44), 0x12345601);
    EXPECT_EQ(raw.i32(48), 0x12345602);
    EXPECT_EQ(raw.text(52), "10086");
    EXPECT_STREQ(ReadLastNo(), "none");
}

TEST_F(Queue, StateFieldsSitAtTheirOffsets)
{
    // 0x1FF is stored as its low byte 0xFF, and the set still returns -1.
    EXPECT_EQ(SetComPort(0x1FF), -1);
    EXPECT_EQ(ReadComPort(), 0xFF) << "only the low byte is stored";
    SetSocketAddress("123456789012345678901234");
    // A null dial number is stored as an empty one.
    SetDialNo(nullptr);
    const RawArea raw = RawArea::load();
    EXPECT_EQ(raw.bytes[8], 0xFF);
    EXPECT_EQ(raw.bytes[9], 0) << "the next byte is reserved";
    EXPECT_EQ(raw.text(20), "12345678901234567890");
    EXPECT_EQ(raw.bytes[52], 0);
    EXPECT_STREQ(ReadSocketAddress(), "12345678901234567890");
    EXPECT_STREQ(ReadDialNo(), "");
}

}  // namespace

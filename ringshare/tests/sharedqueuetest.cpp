// SPDX-License-Identifier: GPL-3.0-or-later
// Two processes that add to and take from the shared call queue at the same time.
#include "ringshare.h"
#include "childprocess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCallsEach = 10000;
// Both keep the queue about this long: far from the 100 at which the oldest call is dropped, long
// enough that every take moves many entries while the other process may be changing the queue.
constexpr int kKeep = 40;

TEST(SharedQueue, TwoProcessesAddingAndTakingAtOnceLoseAndDoubleNothing)
{
    ASSERT_EQ(OpenMapFile(), -1);
    ClearShareData();
    RunningChild peer({QUEUE_PEER, "b", std::to_string(kCallsEach), std::to_string(kKeep)});
    ASSERT_EQ(peer.readLine(), "ready");
    peer.writeByte();  // both start now

    std::vector<std::string> taken;
    auto takeOne = [&] {
        const std::string number = GetShareNo(0);
        if (number != "none")
            taken.push_back(number);
    };
    for (int i = 0; i < kCallsEach; ++i) {
        AddShareNo(("a" + std::to_string(i)).c_str());
        while (CountShareData() > kKeep)
            takeOne();
    }
    // Both keep taking until the peer has added all of its calls and the queue is empty.
    bool peerAdded = false;
    while (!peerAdded || CountShareData() > 0) {
        takeOne();
        peerAdded = peerAdded || peer.readLine(0) == "added";
    }
    peer.closeInput();
    for (std::string line = peer.readLine(); line != "end"; line = peer.readLine()) {
        ASSERT_FALSE(line.empty()) << "the peer ended without its list";
        taken.push_back(line);
    }

    std::map<std::string, int> times;
    for (const std::string& number : taken)
        ++times[number];
    int lost = 0, doubled = 0;
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kCallsEach; ++i) {
            const auto it = times.find(prefix + std::to_string(i));
            if (it == times.end())
                ++lost;
            else if (it->second > 1)
                doubled += it->second - 1;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(times.size(), 2u * kCallsEach) << "numbers that were never added came out";
    EXPECT_EQ(CountShareData(), 0);
    CloseMapFile();
}

}  // namespace

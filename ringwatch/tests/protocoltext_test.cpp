// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/protocoltext.h"

#include <gtest/gtest.h>

namespace {

using namespace protocoltext;

// Tests the pure text helpers of the protocol. `logPrefix` writes the day of the month without
// padding and the time with padding. `isDigitsAndDots` accepts only ASCII digits and dots.
// `isClientAllowed` is tested from a table: a blank list admits any non-empty address, and
// otherwise an address must equal one whole entry, with semicolons, commas, spaces, tabs and
// full-width semicolons all acting as separators. `failureText` maps each socket failure to a
// coded English line.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(8, 7, 6, 5));

TEST(ProtocolText, TimeFormats)
{
    // For 2024-03-05 08:07:06.005 the day is "5" with no leading zero, the time is "08:07:06", and
    // the 5 ms are dropped.
    EXPECT_EQ(logPrefix(kMoment), QStringLiteral("[5 08:07:06]"));
    EXPECT_EQ(logPrefix(QDateTime(QDate(2024, 3, 25), QTime(23, 0, 0))), QStringLiteral("[25 23:00:00]"));
}

TEST(ProtocolText, DigitsAndDots)
{
    EXPECT_TRUE(isDigitsAndDots(QStringLiteral("192.168.1.5")));
    // A lone dot passes, since each character only has to be a digit or a dot.
    EXPECT_TRUE(isDigitsAndDots(QStringLiteral(".")));
    // An empty string is rejected even though it holds no bad character.
    EXPECT_FALSE(isDigitsAndDots(QString()));
    EXPECT_FALSE(isDigitsAndDots(QStringLiteral("1;2")));
    EXPECT_FALSE(isDigitsAndDots(QStringLiteral("１２")));  // full-width digits are not digits here
}

struct AllowedCase {
    const char* list;
    const char* address;
    bool allowed;
};

class ClientAllowed : public testing::TestWithParam<AllowedCase> {};

// Runs once for each row of the table below.
TEST_P(ClientAllowed, ComparesWholeAddresses)
{
    const AllowedCase& c = GetParam();
    EXPECT_EQ(isClientAllowed(QString::fromUtf8(c.list), QString::fromUtf8(c.address)), c.allowed)
        << c.list << " / " << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClientAllowed,
    testing::Values(AllowedCase{"", "10.1.1.1", true}, AllowedCase{"  ", "10.1.1.1", true},
                    AllowedCase{"", "", false}, AllowedCase{"192.168.1.5;192.168.1.7", "", false},
                    AllowedCase{"192.168.1.5;192.168.1.7", "192.168.1.5", true},
                    AllowedCase{"192.168.1.5;192.168.1.7", "192.168.1.7", true},
                    AllowedCase{"192.168.1.5;192.168.1.7", "192.168.1.50", false},
                    // the substring match would have let these in
                    AllowedCase{"192.168.1.5;192.168.1.7", "92.168.1.5", false},
                    AllowedCase{"192.168.1.5;192.168.1.7", "2.168.1.7", false},
                    AllowedCase{"192.168.1.5;192.168.1.7", "192.168.1.5;192.168.1.7", false},
                    AllowedCase{"192.168.1.5 ; 192.168.1.7;", "192.168.1.7", true},
                    // other separators, alone and mixed
                    AllowedCase{"192.168.1.5,192.168.1.7", "192.168.1.7", true},
                    AllowedCase{"192.168.1.5 192.168.1.7", "192.168.1.7", true},
                    AllowedCase{"192.168.1.5\t192.168.1.7", "192.168.1.7", true},
                    AllowedCase{"192.168.1.5；192.168.1.7", "192.168.1.7", true},
                    AllowedCase{"192.168.1.5；192.168.1.7", "192.168.1.5", true},
                    AllowedCase{"10.0.0.1, 192.168.1.5 ；192.168.1.7;,", "192.168.1.5", true},
                    AllowedCase{"192.168.1.5,192.168.1.7", "192.168.1.50", false},
                    AllowedCase{"192.168.1.5；192.168.1.7", "92.168.1.5", false},
                    AllowedCase{" ;,；", "10.1.1.1", true}));

TEST(ProtocolText, FailureLines)
{
    // The codes do not follow the declaration order of the enum: Connect is E1, Close E2, Send E3,
    // Receive E4 and Other E5.
    EXPECT_EQ(failureText(SocketFailure::Send),
              QStringLiteral("E3 :An error occurred when trying to write to the socket connection."));
    EXPECT_EQ(failureText(SocketFailure::Receive),
              QStringLiteral("E4 :An error occurred when trying to read from the socket connection."));
    EXPECT_EQ(failureText(SocketFailure::Connect),
              QStringLiteral("E1 :A connection request that was already accepted could not be completed."));
    EXPECT_EQ(failureText(SocketFailure::Close),
              QStringLiteral("E2 :An error occurred when trying to close a connection."));
    EXPECT_EQ(failureText(SocketFailure::Other), QStringLiteral("E5 :The socket received an error message."));
}

}  // namespace

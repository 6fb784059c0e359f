// SPDX-License-Identifier: GPL-3.0-or-later
// The exact texts of the wire, as peers of either end expect them.
#include "netproto/callannouncement.h"
#include "netproto/replies.h"

#include <gtest/gtest.h>

namespace {

// The moment carries 5 ms so the fractional part of the time reply can be checked. The call
// announcement drops it.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(8, 7, 6, 5));

TEST(WireFormat, TimeFormats)
{
    // The call time begins with a space. The announcement below expects '#', then the number, then
    // this text, with nothing else between them.
    EXPECT_EQ(callannouncement::callTime(kMoment), QStringLiteral(" 2024-03-05 08:07:06"));
    EXPECT_EQ(callannouncement::announcement(QStringLiteral("0101234"), kMoment),
              QStringLiteral("#0101234 2024-03-05 08:07:06"));
    // The fraction is the milliseconds without padding: 5 ms gives ".5", 120 ms gives ".120", and
    // none gives ".0".
    EXPECT_EQ(netproto::timeReply(kMoment), QStringLiteral("2024-03-05 08:07:06.5"));
    EXPECT_EQ(netproto::timeReply(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6, 120))),
              QStringLiteral("2024-03-05 08:07:06.120"));
    EXPECT_EQ(netproto::timeReply(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6))),
              QStringLiteral("2024-03-05 08:07:06.0"));
}

TEST(WireFormat, FixedMessages)
{
    EXPECT_EQ(callannouncement::callCountNotice(0), QStringLiteral("Call 0"));
    // The exclamation mark is the full-width character, not ASCII '!'. Peers get exactly this
    // text.
    EXPECT_EQ(netproto::greeting(QStringLiteral("127.0.0.1"), 2), QStringLiteral("127.0.0.1 Link Successful！ 2"));
}

}  // namespace

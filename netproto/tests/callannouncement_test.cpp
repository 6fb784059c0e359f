// SPDX-License-Identifier: GPL-3.0-or-later
// The pure pieces of the link: reading one call item, cutting received text into pieces, and
// characters cut in two by the network.
#include "netproto/callannouncement.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace callannouncement;

namespace {

const QDateTime kPrevious(QDate(2020, 1, 2), QTime(3, 4, 5));

struct ItemCase {
    const char* item;
    bool valid;
    const char* number;
    const char* time;  // yyyy-MM-dd HH:mm:ss
};

TEST(ParseCallItem, ReadsNumberAndTimeOrKeepsThePreviousCall)
{
    const ItemCase cases[] = {
        {"88886666 2024-03-05 08:07:06", true, "88886666", "2024-03-05 08:07:06"},
        {"  1234   2024-03-05 08:07:06  ", true, "1234", "2024-03-05 08:07:06"},
        {"12#34 2024-12-31 23:59:59", true, "12#34", "2024-12-31 23:59:59"},
        {"555 2024-3-5 8:7:6", true, "555", "2024-03-05 08:07:06"},
        // A missing separator leaves its part 0 and the rest for the next part.
        {"555 2024-03-05 08:07", true, "555", "2024-03-05 08:00:07"},
        {"88886666 2024-13-05 08:07:06", false, "", ""},  // month 13
        {"88886666 2024-02-30 08:07:06", false, "", ""},
        {"88886666 2024-03-05 24:00:00", false, "", ""},
        {"88886666 2024-03-05 08:07:xx", true, "88886666", "2024-03-05 08:07:00"},  // bad part: 0
        {"88886666 1029508326-12-13 10:20:30", false, "", ""},  // a year no clock can place
        {"2024-03-05", false, "", ""},                                              // no space: no number
        {"", false, "", ""},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.item);
        QString number = QStringLiteral("previous");
        QDateTime time = kPrevious;
        EXPECT_EQ(ParseCallItem(QString::fromUtf8(c.item), number, time), c.valid);
        if (c.valid) {
            EXPECT_EQ(number, QString::fromUtf8(c.number));
            EXPECT_EQ(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(c.time));
        } else {
            EXPECT_EQ(number, QStringLiteral("previous"));
            EXPECT_EQ(time, kPrevious);
        }
    }
}

TEST(ReadCall, TakesACallNumberAndAValidTimeAndNamesWhatIsWrongOtherwise)
{
    const struct {
        const char* item;
        ItemFault fault;
    } cases[] = {
        {"88886666 2024-03-05 08:07:06", ItemFault::None},
        {"+8613800138000 2024-03-05 08:07:06", ItemFault::None},
        {"*12# 2024-03-05 08:07:06", ItemFault::None},
        {"010-8888 2024-03-05 08:07:06", ItemFault::None},
        {"88886666 2024-13-05 08:07:06", ItemFault::Time},
        {"88886666 2024-03-0", ItemFault::Time},
        {"1380013\uFFFD 2024-03-05 08:07:06", ItemFault::Number},
        {"来电8 2024-03-05 08:07:06", ItemFault::Number},
        {"abc def", ItemFault::Number},
        {"86+10 2024-03-05 08:07:06", ItemFault::Number},
        {"-8888 2024-03-05 08:07:06", ItemFault::Number},
        {"8888- 2024-03-05 08:07:06", ItemFault::Number},
        {"*# 2024-03-05 08:07:06", ItemFault::Number},
        {"#5555 2024-03-05 08:07:06", ItemFault::Number},
        {" 2024-03-05 08:07:06", ItemFault::Number},
        {"2024-03-05", ItemFault::Number},
        {"", ItemFault::Number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QString number = QStringLiteral("previous");
        QDateTime time = kPrevious;
        EXPECT_EQ(ReadCall(QString::fromUtf8(c.item), number, time), c.fault);
        if (c.fault == ItemFault::None) {
            EXPECT_EQ(number, QString::fromUtf8(c.item).section(u' ', 0, 0));
            EXPECT_TRUE(time.isValid());
        } else {
            EXPECT_EQ(number, QStringLiteral("previous"));
            EXPECT_EQ(time, kPrevious);
        }
    }
}

// "A" = an announcement piece, "T" = a text piece, "O" = an overlong item.
struct SplitCase {
    const char* text;
    const char* pieces;  // kind:text|kind:text...
    int held;            // characters left for later
};

QString describe(const Split& split)
{
    QStringList out;
    for (const Piece& p : split.pieces)
        out << (p.kind == Piece::Announcement ? QStringLiteral("A:")
                : p.kind == Piece::Overlong   ? QStringLiteral("O:")
                                              : QStringLiteral("T:")) +
                   p.text;
    return out.join(u'|');
}

TEST(SplitReceived, CutsAnnouncementsAndTextsAndKeepsWhatIsStillArriving)
{
    const SplitCase cases[] = {
        {"#88886666 2024-03-05 08:07:06", "A:88886666 2024-03-05 08:07:06", 0},
        {"#111 2024-03-05 08:07:06#222 2024-03-05 08:07:07",
         "A:111 2024-03-05 08:07:06|A:222 2024-03-05 08:07:07", 0},
        // A number holding "#" is one call, and the next one is not shifted.
        {"#*12#9 2024-03-05 08:07:06#222 2024-03-05 08:07:07",
         "A:*12#9 2024-03-05 08:07:06|A:222 2024-03-05 08:07:07", 0},
        {"#1# 2024-03-05 08:07:06", "A:1# 2024-03-05 08:07:06", 0},
        // Month 13 still has the form of an announcement.
        {"#8888 2024-13-05 08:07:06", "A:8888 2024-13-05 08:07:06", 0},
        // Still arriving: the number, half of the date-time.
        {"#abc", "", 4},
        {"#8888", "", 5},
        {"#8888 2024-03-05 08:0", "", 21},
        {"#111 2024-03-05 08:07:06#222 2024-03", "A:111 2024-03-05 08:07:06", 12},
        {"Check Connected", "T:Check Connected", 0},
        {"check connected ", "T:check connected ", 0},
        {"Open successful", "T:Open successful", 0},
        // A reply and a call run together: neither is lost.
        {"Open successful#8888 2024-03-05 08:07:06", "T:Open successful|A:8888 2024-03-05 08:07:06", 0},
        {"Dial Successful#8888 2024-03", "T:Dial Successful", 13},
        {"Call 3", "T:Call 3", 0},
        {"#8888 2024-03-05 08:07:06Check Connected", "A:8888 2024-03-05 08:07:06|T:Check Connected", 0},
        // Not of the service's form: taken as one item up to the next announcement.
        {"#8888 2024-03-0x 08:07:06#1 2024-03-05 08:07:06",
         "A:8888 2024-03-0x 08:07:06|A:1 2024-03-05 08:07:06", 0},
        {"#ab c", "A:ab c", 0},
        {"#a b", "", 0},  // three characters: nothing
        // A number never begins with "#": a run of them ends where the call begins.
        {"###5555 2024-03-05 08:07:06", "A:5555 2024-03-05 08:07:06", 0},
        // Longer than any announcement: only its beginning is kept, for the log.
        {"#1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678",
         "O:#123456789012345678901234567890123456789", 0},
        {"#8888 2024-03-05 08:07:06#1234567890123456789012345678901234567890123456789012345678901234567890"
         "123456789012345678#1 2024-03-05 08:07:06",
         "A:8888 2024-03-05 08:07:06|O:#123456789012345678901234567890123456789|A:1 2024-03-05 08:07:06", 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const Split split = splitReceived(text);
        EXPECT_EQ(describe(split), QString::fromUtf8(c.pieces));
        EXPECT_EQ(text.size() - split.consumed, c.held);
        if (!split.pieces.isEmpty()) {
            EXPECT_EQ(split.pieces.last().end, split.consumed);
        }
    }
}

TEST(SplitReceived, AHashWithoutDateNeverGrowsBeyondANumber)
{
    const QString flood = u'#' + QString(1 << 20, u'9');
    const Split split = splitReceived(flood);
    ASSERT_EQ(split.pieces.size(), 1);
    EXPECT_EQ(split.consumed, flood.size());
}

TEST(SplitReceived, AMegabyteOfHashesIsCutInLinearTime)
{
    // Each "#" once looked for a space through all the text behind it.
    QElapsedTimer timer;
    timer.start();
    const Split split = splitReceived(QString(1 << 20, u'#'));
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(split.pieces.size(), 1);
    EXPECT_EQ(split.pieces.first().kind, Piece::Overlong);
    // The last "#" may still begin an announcement.
    EXPECT_EQ(split.consumed, (1 << 20) - 1);
}

TEST(WholeCharacters, KeepsACharacterCutInTwo)
{
    // "来电" in GB18030 is C0 B4 B5 E7; U+20AC (euro) is A2 E3; U+00B7 is 81 30 A1 35.
    const QByteArray gb = QByteArray::fromHex("41C0B4B5E7");
    for (qsizetype cut = 0; cut <= gb.size(); ++cut) {
        const qsizetype whole = wholeCharacters(gb.left(cut), false);
        const qsizetype expected = cut >= 5 ? 5 : cut >= 3 ? 3 : cut >= 1 ? 1 : 0;
        EXPECT_EQ(whole, expected) << cut;
    }
    const QByteArray four = QByteArray::fromHex("81308130");
    EXPECT_EQ(wholeCharacters(four.left(3), false), 0);
    EXPECT_EQ(wholeCharacters(four, false), 4);
    const QByteArray utf8 = QStringLiteral("a来").toUtf8();
    EXPECT_EQ(wholeCharacters(utf8.left(3), true), 1);
    EXPECT_EQ(wholeCharacters(utf8, true), 4);
}

TEST(CallCountNotice, IsCallAndANumber)
{
    EXPECT_TRUE(isCallCountNotice(QStringLiteral("Call 0")));
    EXPECT_TRUE(isCallCountNotice(QStringLiteral("Call 12")));
    EXPECT_FALSE(isCallCountNotice(QStringLiteral("Call me")));
    EXPECT_FALSE(isCallCountNotice(QStringLiteral("Close successful")));
}

}  // namespace

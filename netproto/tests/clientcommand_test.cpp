// SPDX-License-Identifier: GPL-3.0-or-later
#include "netproto/clientcommand.h"

#include <gtest/gtest.h>

namespace {

// One row of the split table: the received line and the word and argument expected from it.
struct SplitCase {
    const char* received;
    const char* word;
    const char* argument;
};

// Found by gtest through argument lookup, it names a failing row by its received text instead of a
// dump of the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << '"' << c.received << '"';
}

class SplitCommandText : public testing::TestWithParam<SplitCase> {};

// The table shows the word is cut as the first four characters before any trimming, then both
// parts are trimmed. So "  get" gives "ge" and "t", "getall" gives "geta" and "ll", and
// "\tdel\t7\t" gives "\tdel" trimmed to "del" and "\t7\t" trimmed to "7".
TEST_P(SplitCommandText, CutsFourCharactersAndTrimsBoth)
{
    const SplitCase& c = GetParam();
    const CommandText t = splitCommandText(QString::fromUtf8(c.received));
    EXPECT_EQ(t.word.toStdString(), c.word);
    EXPECT_EQ(t.argument.toStdString(), c.argument);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandText,
                         testing::Values(SplitCase{"get", "get", ""}, SplitCase{"get 3", "get", "3"},
                                         SplitCase{"GET  all \r\n", "GET", "all"},
                                         SplitCase{"getall", "geta", "ll"}, SplitCase{"  get", "ge", "t"},
                                         SplitCase{"count", "coun", "t"}, SplitCase{"", "", ""},
                                         SplitCase{"\tdel\t7\t", "del", "7"},
                                         SplitCase{"add 张三", "add", "张三"},
                                         SplitCase{"Connected: 127.0.0.1", "Conn", "ected: 127.0.0.1"}));

// Index and text default to 0 and empty, so a row names them only where the parse must fill them.
struct ParseCase {
    const char* received;
    CommandKind kind;
    int index = 0;
    const char* text = "";
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.received << '"';
}

class ParseClientCommand : public testing::TestWithParam<ParseCase> {};

// Kind, index and text are compared on every row, so a row that omits index or text also checks
// that they stay 0 and empty.
TEST_P(ParseClientCommand, ClassifiesByTheCommandTable)
{
    const ParseCase& c = GetParam();
    const ClientCommand cmd = parseClientCommand(QString::fromUtf8(c.received));
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.index, c.index);
    EXPECT_EQ(cmd.text.toStdString(), c.text);
}

using K = CommandKind;
// The word matches in any case ("GET all", "CLOS"), yet "count" is Count while "COUNT" is
// CountOther, and "conn COUNT" is a bad argument. "read 1234567" is an index while "read 12345678"
// is refused. SocketPort 0 and 70000, outside 1 to 65535, are refused, and its text keeps the
// blank before "4000". "CONNECTED: x" keeps the text "ConnECTED: x".
INSTANTIATE_TEST_SUITE_P(
    Table, ParseClientCommand,
    testing::Values(
        // get
        ParseCase{"get port", K::GetPort}, ParseCase{"get PORT", K::GetPort},
        ParseCase{"get ver", K::GetVersion}, ParseCase{"GET all", K::GetAll}, ParseCase{"get", K::GetOldest},
        ParseCase{"get 2", K::GetIndex, 2}, ParseCase{"get -1", K::GetIndex, -1},
        ParseCase{"get x", K::BadArgument}, ParseCase{"get 99999999999", K::BadArgument},
        ParseCase{"getall", K::Unknown}, ParseCase{"  get", K::Unknown},
        // read
        ParseCase{"read all", K::ReadAll}, ParseCase{"read", K::ReadNewest},
        ParseCase{"read 1234567", K::ReadIndex, 1234567}, ParseCase{"read 1x", K::BadArgument},
        ParseCase{"read 2024-03-05 08:00:00", K::ReadSince}, ParseCase{"read 12345678", K::BadArgument},
        // dial, del, add
        ParseCase{"dial 12345", K::Dial, 0, "12345"}, ParseCase{"dial", K::Dial},
        ParseCase{"dial none", K::Dial, 0, "none"}, ParseCase{"del all", K::DelAll},
        ParseCase{"del 7", K::DelIndex, 7}, ParseCase{"del", K::DelOldest},
        ParseCase{"del seven", K::BadArgument}, ParseCase{"add 0101234", K::Add, 0, "0101234"},
        // set
        ParseCase{"set port COM3", K::SetPort, 0, "COM3"}, ParseCase{"set PORTCOM3", K::SetPort, 0, "COM3"},
        ParseCase{"set SocketPort 4000", K::SetSocketPort, 4000, " 4000"},
        ParseCase{"set socketport4000", K::SetSocketPort, 4000, "4000"},
        ParseCase{"set SocketPort x", K::BadArgument}, ParseCase{"set SocketPort 70000", K::BadArgument},
        ParseCase{"set SocketPort 0", K::BadArgument}, ParseCase{"set baud 9600", K::SetOther},
        // coun, conn
        ParseCase{"count", K::Count}, ParseCase{"COUNT", K::CountOther}, ParseCase{"coun", K::CountOther},
        ParseCase{"conn", K::ConnId}, ParseCase{"conn count", K::ConnCount},
        ParseCase{"conn COUNT", K::BadArgument}, ParseCase{"conn 5", K::ConnAddress, 5},
        ParseCase{"conn -2", K::ConnAddress, -2},
        ParseCase{"Connected: 10.0.0.2 2024-03-05", K::ConnReport, 0, "Connected: 10.0.0.2 2024-03-05"},
        ParseCase{"CONNECTED: x", K::ConnReport, 0, "ConnECTED: x"},
        // the rest
        ParseCase{"time", K::Time}, ParseCase{"time whatever", K::Time}, ParseCase{"open", K::Open},
        ParseCase{"close", K::Close}, ParseCase{"CLOS", K::Close}, ParseCase{"hello", K::Unknown},
        ParseCase{"", K::Unknown}));

// The table has no column for since, so the moment a ReadSince carries is checked here.
TEST(ParseClientCommand, ReadSinceCarriesTheMoment)
{
    const ClientCommand cmd = parseClientCommand(QStringLiteral("read 2024-03-05 08:07:06"));
    ASSERT_EQ(cmd.kind, CommandKind::ReadSince);
    EXPECT_EQ(cmd.since, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
}

// The error quotes the argument that did not convert in single quotes.
TEST(ParseClientCommand, BadArgumentSaysWhatDidNotConvert)
{
    const ClientCommand cmd = parseClientCommand(QStringLiteral("get abc"));
    EXPECT_EQ(cmd.kind, CommandKind::BadArgument);
    EXPECT_TRUE(cmd.error.contains(QStringLiteral("'abc'")));
}

// Expected is compared only when ok is true; refused rows leave it empty.
struct DateCase {
    const char* text;
    bool ok;
    QDateTime expected;
};

class ParseClientDateTime : public testing::TestWithParam<DateCase> {};

TEST_P(ParseClientDateTime, AcceptsDateAndOptionalTime)
{
    const DateCase& c = GetParam();
    QDateTime value;
    EXPECT_EQ(parseClientDateTime(QString::fromUtf8(c.text), value), c.ok);
    if (c.ok) {
        EXPECT_EQ(value, c.expected);
    }
}

// Accepted: "-" or "/" between date parts, unpadded parts, no seconds or no time at all, and a
// fraction ".5" read as 5 ms, not 500. Refused: mixed separators, impossible dates or hours, and a
// trailing blank, since this parse does not trim.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseClientDateTime,
    testing::Values(DateCase{"2024-03-05 08:07:06", true, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6))},
                    DateCase{"2024/3/5 8:07", true, QDateTime(QDate(2024, 3, 5), QTime(8, 7))},
                    DateCase{"2024-03-05", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                    DateCase{"2024-03-05 08:07:06.5", true, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6, 5))},
                    DateCase{"2024-02-30 08:00:00", false, {}}, DateCase{"2024-03-05 25:00:00", false, {}},
                    DateCase{"2024-03/05", false, {}}, DateCase{"yesterday", false, {}},
                    DateCase{"2024-03-05 08:07:06 ", false, {}}));

// Leading blanks are allowed but trailing ones are not. 2147483647 is accepted and one more is
// refused, as are hex and an empty text. The test does not check what v holds after a refusal.
TEST(ParseDecimal, WholeTextSignedWithin32Bits)
{
    int v = 0;
    EXPECT_TRUE(parseDecimal(QStringLiteral("42"), v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(parseDecimal(QStringLiteral("  -7"), v));
    EXPECT_EQ(v, -7);
    EXPECT_TRUE(parseDecimal(QStringLiteral("2147483647"), v));
    EXPECT_FALSE(parseDecimal(QStringLiteral("2147483648"), v));
    EXPECT_FALSE(parseDecimal(QStringLiteral("7 "), v));
    EXPECT_FALSE(parseDecimal(QStringLiteral("0x10"), v));
    EXPECT_FALSE(parseDecimal(QString(), v));
}

}  // namespace

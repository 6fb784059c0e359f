// SPDX-License-Identifier: GPL-3.0-or-later
// Date serials, display columns and cell references.
#include "ringdesk/features/spreadsheet/sheetcell.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <gtest/gtest.h>

using namespace sheets;

// Checks the spreadsheet cell helpers on fixed inputs: conversions between date serials and
// QDateTime in both date systems, the display text and blankness of cells, the width of text in
// display columns, A1-style column references, and the date parsing and formatting of table
// values. Each test calls the functions directly and shares no state with the others.
TEST(SheetCell, DateSerialsBothWays)
{
    // Each case pairs a serial with the time it stands for. In the second case the fraction
    // 0.3543402778 of 86400 seconds is 30615 s, which is 08:30:15.
    struct Case {
        double serial;
        bool date1904;
        QDateTime when;
    } cases[] = {
        {1.0, false, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {45413.3543402778, false, QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15))},
        {0.5, true, QDateTime(QDate(1904, 1, 1), QTime(12, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateTimeFromSerial(c.serial, c.date1904), c.when) << c.serial;
        // Only the 1900-system cases make a round trip, because serialFromDateTime is called here
        // without a date-system argument.
        if (!c.date1904) {
            EXPECT_EQ(dateTimeFromSerial(serialFromDateTime(c.when)), c.when);
        }
    }
    // A negative serial and one far past any valid date both give an invalid QDateTime.
    EXPECT_FALSE(dateTimeFromSerial(-1).isValid());
    EXPECT_FALSE(dateTimeFromSerial(1e12).isValid());
}

TEST(SheetCell, DisplayTextOfNumbersKeepsTelephoneDigits)
{
    // A number as large as a telephone number must print with every digit, not in exponent form.
    EXPECT_EQ(Cell::fromNumber(13800138000.0).displayText(), QStringLiteral("13800138000"));
    EXPECT_EQ(Cell::fromNumber(1.5).displayText(), QStringLiteral("1.5"));
    EXPECT_EQ(Cell::fromDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0))).displayText(), QStringLiteral("2024-05-01"));
    // Text of whitespace only is blank, while a cell that carries only a problem text is not.
    EXPECT_TRUE(Cell::fromText(QStringLiteral("  ")).isBlank());
    Cell problem;
    problem.problem = QStringLiteral("x");
    EXPECT_FALSE(problem.isBlank());
}

TEST(SheetCell, WideCharactersTakeTwoColumns)
{
    EXPECT_EQ(displayWidth(QStringLiteral("abc")), 3);
    EXPECT_EQ(displayWidth(QStringLiteral("张三")), 4);
    EXPECT_EQ(displayWidth(QStringLiteral("A，B")), 4);  // full-width comma
    // A character outside the basic plane takes two UTF-16 units, yet it counts as 2 columns, not
    // 4.
    EXPECT_EQ(displayWidth(QString::fromUcs4(U"\U00020000")), 2);
}

TEST(SheetCell, References)
{
    EXPECT_EQ(columnOfReference(u"A1"), 1);
    EXPECT_EQ(columnOfReference(u"Z9"), 26);
    EXPECT_EQ(columnOfReference(u"AA10"), 27);
    // XFD is 24·676 + 6·26 + 4 = 16384, the last column. XFE, one past it, gives 0, and so does a
    // reference without letters.
    EXPECT_EQ(columnOfReference(u"XFD1048576"), 16384);
    EXPECT_EQ(columnOfReference(u"XFE1"), 0);
    EXPECT_EQ(columnOfReference(u"12"), 0);
    EXPECT_EQ(columnName(1), QStringLiteral("A"));
    EXPECT_EQ(columnName(28), QStringLiteral("AB"));
}

TEST(TableData, DateTimeTexts)
{
    EXPECT_EQ(parseDateTime(QStringLiteral("2024-05-01 08:30:15")), QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)));
    // Slashes, an unpadded month and day, and a missing seconds part are all accepted. A date on
    // its own means midnight.
    EXPECT_EQ(parseDateTime(QStringLiteral("2024/5/1 8:30")), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(parseDateTime(QStringLiteral("2024-05-01")), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_FALSE(parseDateTime(QStringLiteral("yesterday")).isValid());
    EXPECT_EQ(valueText(QVariant(QDateTime(QDate(2024, 5, 1), QTime(8, 0))), FieldKind::DateTime),
              QStringLiteral("2024-05-01 08:00:00"));
    EXPECT_EQ(valueText(QVariant(), FieldKind::Text), QString());
}

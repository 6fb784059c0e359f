// SPDX-License-Identifier: GPL-3.0-or-later
// The one list of contact columns: what the stored table and the call view are made of, and which
// fields are telephone numbers.
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/sqlitedialect.h"

#include <gtest/gtest.h>

namespace {

// A database made before the list existed must match one made now, column for column.
TEST(ContactColumns, TheTableAndTheCallViewKeepTheirStoredText)
{
    // The first statement is the Users table and the last is the vTeleLogs view. Comparing their
    // exact text pins the column order, the names and the bracket quoting of the SQLite dialect.
    const QStringList s = schema::createStatements(SqliteDialect());
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.first().toStdString(),
              "CREATE TABLE [Users] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [User] TEXT, [Corp] TEXT, "
              "[Addr] TEXT, [Depa] TEXT, [Rank] TEXT, [Mail] TEXT, [Http] TEXT, [PostCode] TEXT, [Grp] TEXT, "
              "[Rema] TEXT, [Tele1] TEXT, [Tele2] TEXT, [Tele3] TEXT, [Tele4] TEXT, [Tele5] TEXT, "
              "[Tele6] TEXT, [CDate] TEXT)");
    EXPECT_EQ(s.last().toStdString(),
              "CREATE VIEW [vTeleLogs] AS SELECT l.[ID] AS [ID], u.[ID] AS [UID], l.[CTime], l.[Tele], "
              "l.[Note], l.[Deal], l.[Recorder], l.[Operater], u.[User], u.[Corp], u.[Addr], u.[Tele1], "
              "u.[Tele2], u.[Tele3], u.[Tele4], u.[Tele5], u.[Tele6], u.[Depa], u.[Rank], u.[Rema], "
              "u.[Mail], u.[Http], u.[PostCode], u.[Grp] FROM [Logs] l LEFT JOIN [Users] u ON u.[ID] = "
              "l.[UserID]");
    // Each telephone column Tele1 to Tele6 gets one index statement of its own, which may appear
    // anywhere in the list.
    for (int k = 1; k <= 6; ++k)
        EXPECT_TRUE(s.contains(QStringLiteral("CREATE INDEX [ix_Users_Tele%1] ON [Users] ([Tele%1])").arg(k)));
}

TEST(ContactColumns, TelephoneFieldsAreTheSixNumbersAndNothingElse)
{
    // The telephone fields come back in table order, and there are exactly six of them.
    EXPECT_EQ(contactcolumns::telephoneFields(),
              QStringList({"Tele1", "Tele2", "Tele3", "Tele4", "Tele5", "Tele6"}));
    // Matching is exact and case-sensitive: a lowercase name, the bare prefix, a seventh number,
    // other columns and the empty string are all rejected.
    const struct {
        const char* field;
        bool telephone;
    } cases[] = {{"Tele1", true}, {"Tele6", true}, {"Tele", false}, {"Tele7", false},
                 {"tele1", false}, {"User", false}, {"CDate", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(contactcolumns::isTelephone(QLatin1String(c.field)), c.telephone) << c.field;
    // Each telephone field can be found by name and carries the shared telephone length.
    for (const QString& f : contactcolumns::telephoneFields())
        EXPECT_EQ(contactcolumns::find(f)->length, contactcolumns::kTelephoneLength) << f.toStdString();
}

TEST(ContactColumns, EveryColumnHasItsOwnStoredPlace)
{
    // tablePosition is one-based. With n columns, each position lies in 1..n and none repeats, so
    // together the positions are a permutation of 1..n.
    const int n = int(std::size(contactcolumns::kColumns));
    QList<int> seen;
    for (const contactcolumns::Column& c : contactcolumns::kColumns) {
        EXPECT_GE(c.tablePosition, 1) << c.field;
        EXPECT_LE(c.tablePosition, n) << c.field;
        EXPECT_FALSE(seen.contains(c.tablePosition)) << c.field;
        seen << c.tablePosition;
    }
    // The editable list is one shorter than the column list and lacks CDate.
    EXPECT_FALSE(contactcolumns::editableFields().contains(QStringLiteral("CDate")));
    EXPECT_EQ(contactcolumns::editableFields().size(), n - 1);
}

}  // namespace

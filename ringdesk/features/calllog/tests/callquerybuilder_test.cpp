// SPDX-License-Identifier: GPL-3.0-or-later
// The call-log query's conditions: the statement text each builds and the values bound to it.
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sortcycle.h"
#include "ringdesk/features/calllog/callquerybuilder.h"

#include <gtest/gtest.h>

namespace {

using Boxes = QList<QPair<QString, QString>>;
using Values = QList<QPair<QString, QVariant>>;

// The condition's sql is followed by " | name=value" for each bound value, in order. A single
// expected string therefore checks the statement text, the values and their binding order
// together.
std::string show(const SqlDialect::Condition& c)
{
    QString s = c.sql;
    for (const auto& v : c.values)
        s += QStringLiteral(" | ") + v.first + u'=' + v.second.toString();
    return s.toStdString();
}

struct Case {
    const char* name;
    Boxes boxes;
    const char* sqlite;    // condition and bound values on the embedded engine
    const char* postgres;  // and on the server
};

// Each case is checked on both dialects. The expected strings show SQLite with bracket quoting and
// ESCAPE '\', and PostgreSQL with lowercased quoted names and date parameters cast to timestamp.
TEST(CallQueryBuilder, CompoundConditionsBindEveryValue)
{
    const Case cases[] = {
        {"all boxes empty: every call", {{"Tele", ""}, {"CTime", ""}, {"User", ""}}, "", ""},
        {"a day: from its first second up to the next day",
         {{"CTime", "2006-12-12"}},
         "[CTime] >= :ctimefrom AND [CTime] < :ctimeto | :ctimefrom=2006-12-12 00:00:00 | "
         ":ctimeto=2006-12-13 00:00:00",
         "\"ctime\" >= CAST(:ctimefrom AS timestamp) AND \"ctime\" < CAST(:ctimeto AS timestamp) | "
         ":ctimefrom=2006-12-12 00:00:00 | :ctimeto=2006-12-13 00:00:00"},
        {"longer than ten characters: the exact time",
         {{"CTime", "2006-12-12 15:30:30"}},
         "[CTime] = :ctime | :ctime=2006-12-12 15:30:30",
         "\"ctime\" = CAST(:ctime AS timestamp) | :ctime=2006-12-12 15:30:30"},
        {"only the name",
         {{"CTime", ""}, {"User", "Smith"}},
         "[User] LIKE :v1 ESCAPE '\\' | :v1=Smith",
         "\"user\" LIKE :v1 | :v1=Smith"},
        {"quotes and statement fragments are values; % stays the wildcard, _ is literal",
         {{"User", "O'Brien%"}, {"Corp", "x' OR '1'='1"}, {"Addr", "a_b]"}},
         "[User] LIKE :v1 ESCAPE '\\' AND [Corp] LIKE :v2 ESCAPE '\\' AND [Addr] LIKE :v3 ESCAPE '\\' | "
         ":v1=O'Brien% | :v2=x' OR '1'='1 | :v3=a\\_b]",
         "\"user\" LIKE :v1 AND \"corp\" LIKE :v2 AND \"addr\" LIKE :v3 | :v1=O'Brien% | :v2=x' OR '1'='1 | "
         ":v3=a\\_b]"},
        {"time and a box, in panel order",
         {{"Tele", "139%"}, {"CTime", "2006-12-12"}},
         "[Tele] LIKE :v1 ESCAPE '\\' AND [CTime] >= :ctimefrom AND [CTime] < :ctimeto | :v1=139% | "
         ":ctimefrom=2006-12-12 00:00:00 | :ctimeto=2006-12-13 00:00:00",
         "\"tele\" LIKE :v1 AND \"ctime\" >= CAST(:ctimefrom AS timestamp) AND \"ctime\" < CAST(:ctimeto AS "
         "timestamp) | :v1=139% | :ctimefrom=2006-12-12 00:00:00 | :ctimeto=2006-12-13 00:00:00"},
    };
    for (const Case& c : cases) {
        const auto sqlite = calllog::compoundCondition(dialectFor(SqlEngine::Sqlite), c.boxes);
        const auto postgres = calllog::compoundCondition(dialectFor(SqlEngine::Postgres), c.boxes);
        // The case name is printed with any failure, so a failing row of the table can be found.
        ASSERT_TRUE(sqlite.ok && postgres.ok) << c.name;
        EXPECT_EQ(show(sqlite.condition), c.sqlite) << c.name;
        EXPECT_EQ(show(postgres.condition), c.postgres) << c.name;
    }
}

// "2006-13-45" and "yesterday" have 10 characters or fewer and take the day path; the other two
// are longer and take the time path. All four must leave ok false and the sql empty, even though
// the User box is valid.
TEST(CallQueryBuilder, TimesThatDoNotParseRunNothing)
{
    for (const char* text : {"2006-13-45", "yesterday", "2006-12-12 25:61:00", "'; DROP TABLE Logs; --"}) {
        const auto built =
            calllog::compoundCondition(dialectFor(SqlEngine::Sqlite), {{"CTime", text}, {"User", "x"}});
        EXPECT_FALSE(built.ok) << text;
        EXPECT_TRUE(built.condition.sql.isEmpty()) << text;
    }
}

TEST(CallQueryBuilder, OpeningConditions)
{
    const SqlDialect& d = dialectFor(SqlEngine::Sqlite);
    // 2024-02-29 is a leap day, so the day's upper bound has to roll over to March 1.
    const QDate today(2024, 2, 29);
    EXPECT_EQ(show(calllog::openingCondition(d, {}, today)), "");
    EXPECT_EQ(show(calllog::openingCondition(d, CallQueryCondition::today(), today)),
              "[CTime] >= :todayfrom AND [CTime] < :todayto | :todayfrom=2024-02-29 00:00:00 | "
              ":todayto=2024-03-01 00:00:00");
    // A search from the main window: the text is contained, literally.
    EXPECT_EQ(show(calllog::openingCondition(d, CallQueryCondition::contains("Corp", "50%_'"), today)),
              "[Corp] LIKE :search ESCAPE '\\' | :search=%50\\%\\_'%");
    // A field outside the view's text columns is not searched at all.
    EXPECT_EQ(show(calllog::openingCondition(d, CallQueryCondition::contains("Done; DROP", "x"), today)), "");
    // ID is a view column, but it is not a text column, so the condition is empty.
    EXPECT_EQ(show(calllog::openingCondition(d, CallQueryCondition::contains("ID", "1"), today)), "");
}

// Clicking the same title steps the state 0, 1, 2 and back to 0. Clicking a different title starts
// at 0 on that field, whatever state the previous field had.
TEST(SortCycle, SameTitleStepsAnotherStartsAscending)
{
    SortState s{QStringLiteral("CTime"), 1};
    const struct {
        const char* click;
        const char* field;
        int state;
    } steps[] = {{"User", "User", 0}, {"User", "User", 1}, {"User", "User", 2},
                 {"User", "User", 0}, {"Tele", "Tele", 0}, {"CTime", "CTime", 0}};
    for (const auto& step : steps) {
        s.click(QLatin1String(step.click));
        EXPECT_EQ(s.field.toStdString(), step.field);
        EXPECT_EQ(s.state, step.state) << step.click;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The calls kept per hour must always say what a plain grouping over the call log says, whoever
// changed the log and however, on the engine of this test program.
#include "testdatabase.h"

#include "ringdesk/core/schema.h"
#include "ringdesk/features/statistics/hourlycallcounts.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The figures as the plain grouping over Logs gives them.
struct Figures {
    // The same five fields as CallStatistics' total, handled, known, perHour and perDay; the
    // defaulted == compares every one of them.
    int total = 0, handled = 0, known = 0;
    std::array<int, 24> perHour{};
    QMap<QDate, int> perDay;

    bool operator==(const Figures&) const = default;
};

// gtest prints this when two Figures differ: the 24 hour counts in order, then each day as an ISO
// date with its count.
std::ostream& operator<<(std::ostream& os, const Figures& f)
{
    os << "total " << f.total << " handled " << f.handled << " known " << f.known << " hours";
    for (int h : f.perHour)
        os << ' ' << h;
    os << " days";
    for (auto it = f.perDay.begin(); it != f.perDay.end(); ++it)
        os << ' ' << it.key().toString(Qt::ISODate).toStdString() << '=' << it.value();
    return os;
}

class HourlyCallCountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(kTestEngine);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        QSqlDatabase db = m_db->db();
        QString error;
        ASSERT_TRUE(schema::ensure(db, d(), &error)) << error.toStdString();
    }

    const SqlDialect& d() const { return m_db->dialect(); }
    QString q(const char* name) const { return d().quote(QString::fromLatin1(name)); }

    // An invalid db means the fixture's own connection; another open connection can be passed in
    // to act as a second desk.
    void exec(const QString& sql, const QVariantList& values = {}, QSqlDatabase db = {})
    {
        QSqlQuery query(db.isValid() ? db : m_db->db());
        ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString() << " in " << sql.toStdString();
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    void contact(int id)
    {
        exec("INSERT INTO " + q("Users") + " (" + q("ID") + ", " + q("User") + ") VALUES (?, ?)",
             {id, QStringLiteral("客户%1").arg(id)});
    }
    // done: 1 handled, 0 not, -1 empty; userId 0: no link.
    void call(const QString& time, int done, int userId, QSqlDatabase db = {})
    {
        // Every call has the same number; only the time, the mark and the contact link vary, as
        // those are what the counts depend on.
        exec("INSERT INTO " + q("Logs") + " (" + q("CTime") + ", " + q("Tele") + ", " + q("Done") + ", " + q("UserID") +
                 ") VALUES (" + d().dateParam("?") + ", '021', ?, ?)",
             {time, done < 0 ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(done == 1),
              userId ? QVariant(userId) : QVariant(QMetaType(QMetaType::Int))},
             db);
    }

    // The reference figures, grouped by day and hour straight from Logs with the dialect's dayOf,
    // hourOf and notHandled, without touching the kept table.
    Figures plain(const QDate& from, const QDate& to)
    {
        Figures f;
        const QString time = "l." + q("CTime");
        // Half-open range: from the start of from up to, but not including, the start of the day
        // after to, so a call at 23:59:59 belongs to to and one at 00:00:00 the next day does not.
        const QString range = " WHERE " + time + " >= " + d().dateParam(":from") + " AND " + time + " < " +
                              d().dateParam(":to");
        const auto run = [&](QSqlQuery& query, const QString& sql) {
            EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
            query.bindValue(":from", SqlDialect::dateText(from.startOfDay()));
            query.bindValue(":to", SqlDialect::dateText(to.addDays(1).startOfDay()));
            EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        };
        QSqlQuery grouped(m_db->db());
        // handled adds 1 for each row where the dialect's notHandled condition is false.
        run(grouped, "SELECT " + d().dayOf(time) + ", " + d().hourOf(time) + ", COUNT(*), SUM(CASE WHEN " +
                         d().notHandled() + " THEN 0 ELSE 1 END) FROM " + q("Logs") + " l" + range + " GROUP BY 1, 2");
        while (grouped.next()) {
            f.total += grouped.value(2).toInt();
            f.handled += grouped.value(3).toInt();
            // perHour pools the counts of every day into one set of 24 buckets, while perDay sums
            // each day over its hours.
            f.perHour[size_t(grouped.value(1).toInt())] += grouped.value(2).toInt();
            f.perDay[QDate::fromString(grouped.value(0).toString(), Qt::ISODate)] += grouped.value(2).toInt();
        }
        QSqlQuery known(m_db->db());
        // The inner join drops calls with no UserID and calls whose UserID finds no contact; -1
        // marks a query that returned no row.
        run(known, "SELECT COUNT(*) FROM " + q("Logs") + " l JOIN " + q("Users") + " u ON u." + q("ID") + " = l." +
                       q("UserID") + range);
        f.known = known.next() ? known.value(0).toInt() : -1;
        return f;
    }
    Figures kept(const QDate& from, const QDate& to)
    {
        CallStatistics s;
        QString error;
        // The kept side: HourlyCallCounts::read over the same range, of which only the five
        // compared fields are taken.
        EXPECT_TRUE(HourlyCallCounts(m_db->db(), d()).read(from, to, &s, &error)) << error.toStdString();
        return {s.total, s.handled, s.known, s.perHour, s.perDay};
    }
    // The ranges the fixture's calls fall around: single days either side of midnight, and all.
    void expectSameAsPlain(const std::string& step)
    {
        // The day before midnight alone, the day after alone, two days, and a whole year that
        // holds every call.
        const std::pair<QDate, QDate> ranges[] = {{QDate(2024, 2, 29), QDate(2024, 2, 29)},
                                                  {QDate(2024, 3, 1), QDate(2024, 3, 1)},
                                                  {QDate(2024, 3, 1), QDate(2024, 3, 2)},
                                                  {QDate(2024, 1, 1), QDate(2024, 12, 31)}};
        for (const auto& [from, to] : ranges)
            EXPECT_EQ(kept(from, to), plain(from, to))
                << step << ", " << from.toString(Qt::ISODate).toStdString() << " … " << to.toString(Qt::ISODate).toStdString();
    }
    void fillAroundMidnight()
    {
        contact(1);
        contact(2);
        // 23:59:59 and 00:00:00 straddle a day boundary and 00:59:59 and 01:00:00 an hour
        // boundary; contact 99 does not exist, so that call is not known.
        call("2024-02-29 23:59:59", 1, 1);
        call("2024-03-01 00:00:00", 0, 2);
        call("2024-03-01 00:59:59", -1, 0);
        call("2024-03-01 01:00:00", 1, 99);  // a contact that does not exist
        call("2024-03-01 23:59:59", 0, 1);
        call("2024-03-02 00:00:00", 1, 2);
    }
    QString idOf(const QString& time)
    {
        QSqlQuery query(m_db->db());
        // Finds a call by its exact time; the fixture's times are distinct, and no match gives an
        // empty ID.
        query.prepare("SELECT " + q("ID") + " FROM " + q("Logs") + " WHERE " + q("CTime") + " = " + d().dateParam("?"));
        query.addBindValue(time);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }

    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(HourlyCallCountsTest, CallsStoredBeforeTheTableAreCountedWhenItIsMade)
{
    // The calls are stored before ensure, so it has to count what is already in Logs.
    fillAroundMidnight();
    QString error;
    ASSERT_TRUE(HourlyCallCounts(m_db->db(), d()).ensure(&error)) << error.toStdString();
    expectSameAsPlain("made over stored calls");
    EXPECT_TRUE(HourlyCallCounts(m_db->db(), d()).isCurrent());
    ASSERT_TRUE(HourlyCallCounts(m_db->db(), d()).ensure(&error)) << error.toStdString();  // counts nothing twice
    expectSameAsPlain("ensured again");
    // Four calls remain on the first day, at 00:00:00, 00:59:59, 01:00:00 and 23:59:59, so nothing
    // was counted twice.
    EXPECT_EQ(kept(QDate(2024, 3, 1), QDate(2024, 3, 1)).total, 4);
}

TEST_F(HourlyCallCountsTest, EveryChangeOfTheCallLogOrTheContactsKeepsTheCountsRight)
{
    QString error;
    // Here the table exists before any call, so the figures stay right only if it follows every
    // change made afterwards.
    ASSERT_TRUE(HourlyCallCounts(m_db->db(), d()).ensure(&error)) << error.toStdString();
    fillAroundMidnight();
    expectSameAsPlain("calls logged");
    // A second named connection, so changes made by another session are checked as well.
    QSqlDatabase other = m_db->openConnection(QStringLiteral("otherDesk"));
    ASSERT_TRUE(other.isOpen());
    const QString logs = q("Logs"), id = q("ID");
    // The call is found by its current time; the SET values are bound first, then its ID for the
    // WHERE.
    const auto onCall = [&](const QString& set, const QString& time, const QVariantList& values) {
        exec("UPDATE " + logs + " SET " + set + " WHERE " + id + " = ?", values + QVariantList{idOf(time)});
    };
    // Steps run in order and build on each other: the 00:59:59 call is later found at 13:30:00,
    // contact 2 becomes 7 and is then deleted together with 99 and an absent 123, and the
    // multi-row insert brings back 1, 7 and 99.
    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"marked handled", [&] { onCall(q("Done") + " = ?", "2024-03-01 00:00:00", {true}); }},
        {"unmarked", [&] { onCall(q("Done") + " = ?", "2024-02-29 23:59:59", {false}); }},
        {"mark emptied", [&] { onCall(q("Done") + " = NULL", "2024-03-02 00:00:00", {}); }},
        {"moved over midnight",
         [&] { onCall(q("CTime") + " = " + d().dateParam("?"), "2024-03-01 23:59:59", {"2024-03-02 00:00:01"}); }},
        {"moved to another hour with its mark",
         [&] {
             onCall(q("CTime") + " = " + d().dateParam("?") + ", " + q("Done") + " = ?", "2024-03-01 00:59:59",
                    {"2024-03-01 13:30:00", true});
         }},
        {"linked to a contact", [&] { onCall(q("UserID") + " = 2", "2024-03-01 13:30:00", {}); }},
        {"unlinked", [&] { onCall(q("UserID") + " = NULL", "2024-03-01 00:00:00", {}); }},
        {"time emptied", [&] { onCall(q("CTime") + " = NULL", "2024-03-02 00:00:00", {}); }},
        {"contact deleted", [&] { exec("DELETE FROM " + q("Users") + " WHERE " + id + " = 1"); }},
        {"missing contact added", [&] { contact(99); }},
        {"contact's key changed", [&] { exec("UPDATE " + q("Users") + " SET " + id + " = 7 WHERE " + id + " = 2"); }},
        {"contacts with calls and without deleted in one statement",
         [&] { exec("DELETE FROM " + q("Users") + " WHERE " + id + " IN (7, 99, 123)"); }},
        {"contacts with calls and without added in one statement",
         [&] {
             exec("INSERT INTO " + q("Users") + " (" + id + ", " + q("User") + ") VALUES (1, 'a'), (7, 'b'), (99, 'c'), "
                  "(123, 'd')");
         }},
        {"call deleted", [&] { exec("DELETE FROM " + logs + " WHERE " + id + " = ?", {idOf("2024-02-29 23:59:59")}); }},
        {"another desk logs calls",
         [&] {
             // The other desk's calls link to contacts 99 and 7, both present again after the
             // multi-row insert.
             call("2024-03-01 00:00:00", 1, 99, other);
             call("2024-03-01 00:30:00", 0, 7, other);
         }},
        {"another desk deletes by time",
         [&] {
             // Through the other connection every call before 01:00 on the first day goes,
             // including the one from the day before.
             exec("DELETE FROM " + logs + " WHERE " + q("CTime") + " < " + d().dateParam("?"), {"2024-03-01 01:00:00"},
                  other);
         }},
        {"everything deleted", [&] { exec("DELETE FROM " + logs); }},
    };
    for (const auto& s : steps) {
        s.change();
        expectSameAsPlain(s.step);
    }
    // The handle is dropped before removeDatabase, since Qt expects no open handles on a
    // connection it removes.
    other = {};
    QSqlDatabase::removeDatabase(QStringLiteral("otherDesk"));
}

TEST_F(HourlyCallCountsTest, CountsMadeByAnEarlierVersionGetTheCurrentTriggersAndStayRight)
{
    QString error;
    ASSERT_TRUE(HourlyCallCounts(m_db->db(), d()).ensure(&error)) << error.toStdString();
    fillAroundMidnight();
    // As an earlier version left them: the contact triggers per row under the names it used, here
    // with bodies that would spoil the counts if they stayed.
    // Statements of definition cannot be prepared on the server.
    const auto define = [this](const QString& sql) {
        QSqlQuery query(m_db->db());
        ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString() << " in " << sql.toStdString();
    };
    // spoil adds 1000 to Known in every row of CallsPerHour, so any of these triggers still firing
    // shows up at once in the comparison.
    const QString users = q("Users"), spoil = "UPDATE " + q("CallsPerHour") + " SET " + q("Known") + " = " + q("Known") + " + 1000";
    // The current contact triggers are dropped first; on Postgres DROP TRIGGER also needs the
    // table name.
    for (const char* current : {"tr_Users_hourly_added", "tr_Users_hourly_removed"})
        define("DROP TRIGGER " + q(current) + (kTestEngine == SqlEngine::Postgres ? " ON " + users : QString()));
    if (kTestEngine == SqlEngine::Postgres) {
        // On Postgres a trigger runs a function, so spoil is defined first and then attached per
        // row for insert, delete or an update of ID.
        define("CREATE FUNCTION " + q("spoil") + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + spoil +
             "; RETURN NULL; END $$");
        define("CREATE OR REPLACE TRIGGER " + q("tr_Users_hourly") + " AFTER INSERT OR DELETE OR UPDATE OF " + q("ID") +
             " ON " + users + " FOR EACH ROW EXECUTE FUNCTION " + q("spoil") + "()");
    } else {
        // On other engines two triggers under the retired names, one AFTER INSERT and one AFTER
        // DELETE, chosen by the name's ending.
        for (const char* retired : {"tr_Users_hourly_insert", "tr_Users_hourly_delete"})
            define(QStringLiteral("CREATE TRIGGER ") + q(retired) + " AFTER " +
                 QLatin1String(QByteArray(retired).endsWith("insert") ? "INSERT" : "DELETE") + " ON " + users + " BEGIN " + spoil +
                 "; END");
    }
    // With the current triggers gone and the retired ones in place, isCurrent must report false.
    EXPECT_FALSE(HourlyCallCounts(m_db->db(), d()).isCurrent());
    // ensure must replace the triggers, after which isCurrent holds again.
    ASSERT_TRUE(HourlyCallCounts(m_db->db(), d()).ensure(&error)) << error.toStdString();
    EXPECT_TRUE(HourlyCallCounts(m_db->db(), d()).isCurrent());  // the next start has nothing to do
    // Deleting and adding contacts fires whatever triggers Users now has; the figures match only
    // if the spoiling ones are gone.
    exec("DELETE FROM " + users + " WHERE " + q("ID") + " = 1");
    expectSameAsPlain("contact deleted after the triggers were renewed");
    contact(1);
    contact(99);
    expectSameAsPlain("contacts added after the triggers were renewed");
}

}  // namespace

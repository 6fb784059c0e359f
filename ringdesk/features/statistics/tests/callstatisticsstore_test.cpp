// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a range of days, counted by the database, on the engine of this test program.
#include "testdatabase.h"

#include "ringdesk/core/schema.h"
#include "ringdesk/features/statistics/callstatisticsstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Fixture: a test database with the schema, helpers that insert contacts and calls, and compute,
// which runs CallStatisticsStore over a range.
class CallStatisticsStoreTest : public ::testing::Test {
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

    // Values are bound by position in list order; a failed ASSERT returns only from this helper,
    // so the failure is reported while the test goes on.
    void exec(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(m_db->db());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << sql.toStdString();
    }
    // The four bound values fill ID, User, Corp and Tele1 in that order.
    void contact(int id, const QString& name, const QString& corp, const QString& tele)
    {
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                 .arg(d().quote("Users"), d().quote("ID"), d().quote("User"), d().quote("Corp"), d().quote("Tele1")),
             {id, name, corp, tele});
    }
    // done: 1 handled, 0 not, -1 empty; userId 0: no link.
    void call(const QString& time, const QString& tele, int done, int userId, const QVariant& operater = {},
              const QVariant& recorder = {})
    {
        // A negative done is bound as a typed null Bool and a zero userId as a typed null Int, so
        // those columns hold NULL rather than false or 0.
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (%8, ?, ?, ?, ?, ?)")
                 .arg(d().quote("Logs"), d().quote("CTime"), d().quote("Tele"), d().quote("Done"),
                      d().quote("UserID"), d().quote("Operater"), d().quote("Recorder"), d().dateParam("?")),
             {time, tele, done < 0 ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(done == 1),
              userId ? QVariant(userId) : QVariant(QMetaType(QMetaType::Int)), operater, recorder});
    }
    // A failed compute fails the test, yet whatever it wrote into s is still returned.
    CallStatistics compute(const QDate& from, const QDate& to)
    {
        CallStatistics s;
        QString error;
        EXPECT_TRUE(CallStatisticsStore(m_db->db(), d()).compute(from, to, &s, &error)) << error.toStdString();
        return s;
    }
    // Two days of calls with one call just before and one just after them.
    void fillTwoDays()
    {
        // Contacts 1 and 2 own numbers 111 and 222; 333 has no link, and 444 points at contact 99,
        // which is never inserted.
        contact(1, QStringLiteral("张三"), QStringLiteral("甲公司"), QStringLiteral("111"));
        contact(2, QStringLiteral("李四"), QStringLiteral("乙公司"), QStringLiteral("222"));
        call("2024-02-29 23:59:59", "111", 1, 1, QStringLiteral("王"));
        call("2024-03-01 08:15:00", "111", 1, 1, QStringLiteral("王"), QStringLiteral("赵"));
        // An empty operator name together with an empty mark.
        call("2024-03-01 08:45:00", "111", -1, 1, QStringLiteral(""));
        call("2024-03-01 14:00:00", "222", 0, 2, QStringLiteral("王"));
        call("2024-03-02 08:00:00", "333", 1, 0, QStringLiteral("李"), QStringLiteral("赵"));
        call("2024-03-02 23:59:59", "111", 1, 1);
        call("2024-03-03 00:00:00", "444", -1, 99);  // linked to a contact deleted since
    }

    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(CallStatisticsStoreTest, CountsTheCallsOfTheDaysByHourDayHandledAndKnown)
{
    // Within the two days five calls remain: three on the first day (08:15, 08:45, 14:00) and two
    // on the second (08:00, 23:59:59); the call one second before the range and the one at
    // midnight after it both fall outside.
    fillTwoDays();
    const CallStatistics s = compute(QDate(2024, 3, 1), QDate(2024, 3, 2));
    EXPECT_EQ(s.total, 5);
    EXPECT_EQ(s.handled, 3);  // an empty mark is not handled
    EXPECT_EQ(s.notHandled(), 2);
    // Known counts calls whose UserID finds a contact: four linked to contacts 1 and 2, while the
    // 333 call has no link.
    EXPECT_EQ(s.known, 4);
    EXPECT_EQ(s.unknown(), 1);
    // The 08:15, 08:45 and 08:00 calls all fall in hour 8, the rest in hours 14 and 23; every
    // other hour stays zero.
    std::array<int, 24> hours{};
    hours[8] = 3;
    hours[14] = 1;
    hours[23] = 1;
    EXPECT_EQ(s.perHour, hours);
    const QMap<QDate, int> days{{QDate(2024, 3, 1), 3}, {QDate(2024, 3, 2), 2}};
    EXPECT_EQ(s.perDay, days);
}

TEST_F(CallStatisticsStoreTest, ACallLinkedToADeletedContactCountsAsUnknown)
{
    fillTwoDays();
    // Only the midnight call to the missing contact 99 falls on this day, so it is unknown and its
    // top-caller entry has no contact id or name.
    const CallStatistics s = compute(QDate(2024, 3, 3), QDate(2024, 3, 3));
    EXPECT_EQ(s.total, 1);
    EXPECT_EQ(s.known, 0);
    ASSERT_EQ(s.topCallers.size(), 1);
    EXPECT_TRUE(s.topCallers[0].contactId.isEmpty());
    EXPECT_TRUE(s.topCallers[0].name.isEmpty());
}

TEST_F(CallStatisticsStoreTest, TopCallersCarryTheirContactAndNewestCall)
{
    fillTwoDays();
    const CallStatistics s = compute(QDate(2024, 3, 1), QDate(2024, 3, 2));
    // Three numbers are in range: 111 three times, then 222 and 333 once each.
    ASSERT_EQ(s.topCallers.size(), 3);
    const TopCaller& first = s.topCallers[0];
    EXPECT_EQ(first.number, "111");
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(first.name, QStringLiteral("张三"));
    EXPECT_EQ(first.company, QStringLiteral("甲公司"));
    EXPECT_EQ(first.contactId, "1");
    QSqlQuery q(m_db->db());
    // The highest ID among all of 111's calls belongs to the last one inserted, at the end of the
    // second day, which is also its newest call inside the range.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '111' ORDER BY %1 DESC")
                           .arg(d().quote("ID"), d().quote("Logs"), d().quote("Tele"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(first.lastCallId, q.value(0).toString());  // the newest call of the number in the range
    // Equal counts: in number order.
    EXPECT_EQ(s.topCallers[1].number, "222");
    EXPECT_EQ(s.topCallers[1].name, QStringLiteral("李四"));
    EXPECT_EQ(s.topCallers[2].number, "333");
    // 333 has no link, so its contact fields stay empty.
    EXPECT_TRUE(s.topCallers[2].contactId.isEmpty());
}

// Calls without a number, or with an empty one, are callers of their own with their newest call.
TEST_F(CallStatisticsStoreTest, CallsWithoutANumberAreListedWithTheirNewestCall)
{
    // Contact 5 has no number, so only the UserID link can give the empty-number group its name.
    contact(5, QStringLiteral("王五"), QStringLiteral("丙公司"), QString());
    // A call with a NULL number and no link; it must be counted apart from the calls with an empty
    // number.
    exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, NULL)").arg(d().quote("Logs"), d().quote("CTime"),
                                                                       d().quote("Tele"), d().dateParam("?")),
         {QStringLiteral("2024-04-01 09:00:00")});
    // Two calls with an empty number, one linked to 5 and one unlinked, make a single caller of
    // two calls.
    call("2024-04-01 10:00:00", "", 0, 5);
    call("2024-04-01 11:00:00", "", 0, 0);
    call("2024-04-01 12:00:00", "555", 0, 0);
    const CallStatistics s = compute(QDate(2024, 4, 1), QDate(2024, 4, 1));
    QSqlQuery ids(m_db->db());
    // The four call IDs in insertion order: the NULL-number call, the two empty-number calls, then
    // 555.
    ASSERT_TRUE(ids.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(d().quote("ID"), d().quote("Logs"))));
    QStringList id;
    while (ids.next())
        id << ids.value(0).toString();
    ASSERT_EQ(id.size(), 4);
    ASSERT_EQ(s.topCallers.size(), 3);
    QMap<QString, TopCaller> byNumber;
    for (const TopCaller& c : s.topCallers)
        byNumber[c.number.isNull() ? QStringLiteral("<null>") : c.number] = c;
    EXPECT_EQ(byNumber[""].calls, 2);
    // id[2] is the later, unlinked empty-number call, yet the name comes from contact 5, so
    // lastCallId and name are taken from different rows.
    EXPECT_EQ(byNumber[""].lastCallId, id[2]);
    EXPECT_EQ(byNumber[""].name, QStringLiteral("王五"));  // the highest link of the group
    EXPECT_EQ(byNumber["<null>"].calls, 1);
    EXPECT_EQ(byNumber["<null>"].lastCallId, id[0]);
    EXPECT_EQ(byNumber["555"].lastCallId, id[3]);
}

TEST_F(CallStatisticsStoreTest, OperatorsAndRecordersCountTheirCallsAndHandledOnes)
{
    fillTwoDays();
    const CallStatistics s = compute(QDate(2024, 3, 1), QDate(2024, 3, 2));
    ASSERT_EQ(s.operators.size(), 2);  // the empty name is nobody
    // The operator with two calls comes first: the 08:15 call was handled, the 14:00 one was not.
    EXPECT_EQ(s.operators[0].name, QStringLiteral("王"));
    EXPECT_EQ(s.operators[0].calls, 2);  // the call of 29 February lies outside
    EXPECT_EQ(s.operators[0].handled, 1);
    EXPECT_EQ(s.operators[1].name, QStringLiteral("李"));
    EXPECT_EQ(s.operators[1].calls, 1);
    // Only two calls in range carry a recorder, and both were handled.
    ASSERT_EQ(s.recorders.size(), 1);
    EXPECT_EQ(s.recorders[0].name, QStringLiteral("赵"));
    EXPECT_EQ(s.recorders[0].calls, 2);
    EXPECT_EQ(s.recorders[0].handled, 2);
}

// Each side counts the calls with a name on that side, whatever the other side holds; equal counts
// are listed by name.
TEST_F(CallStatisticsStoreTest, OperatorsAndRecordersAreCountedApartFromEachOther)
{
    // A typed null string, so the column holds NULL rather than empty text.
    const QVariant none(QMetaType(QMetaType::QString));
    call("2024-03-01 09:00:00", "111", 1, 0, QStringLiteral("Bob"), none);
    call("2024-03-01 10:00:00", "111", 0, 0, none, QStringLiteral("Bob"));
    call("2024-03-01 11:00:00", "222", 1, 0, QStringLiteral("Ann"), QStringLiteral("Ann"));
    call("2024-03-01 12:00:00", "222", -1, 0, QStringLiteral(""), QStringLiteral("Bob"));
    call("2024-03-01 13:00:00", "333", 1, 0, none, none);
    const CallStatistics s = compute(QDate(2024, 3, 1), QDate(2024, 3, 1));
    const auto people = [](const QVector<PersonCount>& list) {
        QStringList out;
        for (const PersonCount& p : list)
            out << QStringLiteral("%1 %2 %3").arg(p.name).arg(p.calls).arg(p.handled);
        return out;
    };
    // Bob runs the 09:00 call and Ann the 11:00 one, both handled, and the empty name at 12:00 is
    // dropped; tied at one call each, Ann sorts before Bob.
    EXPECT_EQ(people(s.operators), (QStringList{"Ann 1 1", "Bob 1 1"}));
    // As recorder Bob has the 10:00 call (not handled) and the 12:00 one (empty mark), giving Bob
    // 2 0 ahead of Ann 1 1.
    EXPECT_EQ(people(s.recorders), (QStringList{"Bob 2 0", "Ann 1 1"}));
}

TEST_F(CallStatisticsStoreTest, OnlyTheTwentyMostFrequentCallersAreListed)
{
    QSqlDatabase db = m_db->db();
    // One transaction holds all 325 inserts, so they are committed together.
    ASSERT_TRUE(db.transaction());
    // Number n calls n times (1 … 25).
    for (int n = 1; n <= 25; ++n)
        for (int k = 0; k < n; ++k)
            call(QStringLiteral("2024-05-10 %1:00:00").arg(k % 24, 2, 10, QLatin1Char('0')),
                 QStringLiteral("9%1").arg(n, 2, 10, QLatin1Char('0')), 0, 0);
    ASSERT_TRUE(db.commit());
    // The total is 25·26/2 = 325; the list keeps the top twenty, 925 with 25 calls down to 906
    // with 6, leaving out 901 to 905.
    const CallStatistics s = compute(QDate(2024, 5, 10), QDate(2024, 5, 10));
    EXPECT_EQ(s.total, 325);
    ASSERT_EQ(s.topCallers.size(), CallStatisticsStore::kTopCallers);
    EXPECT_EQ(s.topCallers.front().number, "925");
    EXPECT_EQ(s.topCallers.front().calls, 25);
    EXPECT_EQ(s.topCallers.back().number, "906");
    EXPECT_EQ(s.topCallers.back().calls, 6);
}

TEST_F(CallStatisticsStoreTest, ADayWithoutCallsGivesEmptyFigures)
{
    fillTwoDays();
    // None of the fixture's calls falls in this month, so every count is zero and every list
    // empty, while from still holds the first day asked for.
    const CallStatistics s = compute(QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.known, 0);
    EXPECT_TRUE(s.perDay.isEmpty());
    EXPECT_TRUE(s.topCallers.isEmpty());
    EXPECT_TRUE(s.operators.isEmpty());
    EXPECT_EQ(s.from, QDate(2025, 1, 1));
}

}  // namespace

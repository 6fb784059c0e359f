// SPDX-License-Identifier: GPL-3.0-or-later
// The top callers counted on a connection and thread of their own, on the engine of this test program.
#include "testdatabase.h"

#include "ringdesk/core/schema.h"
#include "ringdesk/features/statistics/backgroundtopcallers.h"
#include "ringdesk/features/statistics/callstatisticsstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture: a test database on kTestEngine with the schema, contact 7, and six calls over two days,
// of which only those from 111 are linked to contact 7.
class BackgroundTopCallersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(kTestEngine);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        QSqlDatabase db = m_db->db();
        QString error;
        // The inserts below rely on the schema being in place on this connection.
        ASSERT_TRUE(schema::ensure(db, d(), &error)) << error.toStdString();
        // Table and column names go through the dialect's quote, so the same SQL runs on whichever
        // engine kTestEngine selects.
        const auto q = [this](const char* name) { return d().quote(QString::fromLatin1(name)); };
        QSqlQuery contact(db);
        ASSERT_TRUE(contact.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (7, '张三', '甲公司')")
                                     .arg(q("Users"), q("ID"), q("User"), q("Corp"))));
        // 1 March: 111 twice, 222 once; 2 March: 222 three times.
        for (const auto& [time, tele] : {std::pair{"2024-03-01 09:00:00", "111"},
                                         {"2024-03-01 10:00:00", "111"},
                                         {"2024-03-01 11:00:00", "222"},
                                         {"2024-03-02 09:00:00", "222"},
                                         {"2024-03-02 10:00:00", "222"},
                                         {"2024-03-02 11:00:00", "222"}}) {
            QSqlQuery call(db);
            // The time goes through dateParam so each engine turns the bound text into its own
            // date type; the three placeholders are bound in order below.
            ASSERT_TRUE(
                call.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (%5, ?, ?)")
                                 .arg(q("Logs"), q("CTime"), q("Tele"), q("UserID"), d().dateParam("?"))));
            call.addBindValue(QString::fromLatin1(time));
            call.addBindValue(QString::fromLatin1(tele));
            // Only 111's calls are linked to contact 7; 222 gets a null link and so has no contact
            // fields.
            call.addBindValue(QString::fromLatin1(tele) == QLatin1String("111") ? QVariant(7) : QVariant());
            ASSERT_TRUE(call.exec()) << call.lastError().text().toStdString();
        }
    }

    const SqlDialect& d() const { return m_db->dialect(); }

    // Everything a top caller carries, one text per caller.
    static QStringList described(const QVector<TopCaller>& callers)
    {
        QStringList out;
        for (const TopCaller& c : callers)
            out << QStringList{c.number, QString::number(c.calls), c.lastCallId, c.contactId, c.name,
                               c.company}
                       .join(u'|');
        return out;
    }
    // The reference answer: the same count done synchronously by CallStatisticsStore on the
    // fixture's own connection.
    QStringList countedHere(const QDate& from, const QDate& to)
    {
        QVector<TopCaller> callers;
        QString error;
        EXPECT_TRUE(CallStatisticsStore(m_db->db(), d()).countTopCallers(from, to, &callers, &error))
            << error.toStdString();
        return described(callers);
    }

    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(BackgroundTopCallersTest, CountsWhatTheDesksConnectionCountsRangeAfterRange)
{
    // One BackgroundTopCallers is reused for every range, so each start after a finished wait must
    // yield a new result.
    BackgroundTopCallers background(m_db->settings(), d());
    const QDate first(2024, 3, 1), second(2024, 3, 2);
    // Ranges: the first day alone (111 twice, 222 once), the second alone (222 three times), both
    // days, and nine days after them, where both sides should give an empty list.
    for (const auto& [from, to] : {std::pair{first, first},
                                   {second, second},
                                   {first, second},
                                   {second.addDays(1), second.addDays(9)}}) {
        background.start(from, to);
        // wait blocks until the thread answers; an empty optional means no answer.
        const std::optional<QVector<TopCaller>> callers = background.wait();
        ASSERT_TRUE(callers.has_value());
        EXPECT_EQ(described(*callers), countedHere(from, to)) << from.toString().toStdString();
    }
    // Guards against both sides being empty: over both days the callers are 111 and 222.
    EXPECT_EQ(countedHere(first, second).size(), 2);  // the comparison above compared callers
}

TEST_F(BackgroundTopCallersTest, TheRangeAskedForLastIsTheOneAnswered)
{
    BackgroundTopCallers background(m_db->settings(), d());
    // The second start comes before any wait, so the first range's answer must be dropped and only
    // the second day's callers returned.
    background.start(QDate(2024, 3, 1), QDate(2024, 3, 1));
    background.start(QDate(2024, 3, 2), QDate(2024, 3, 2));
    const std::optional<QVector<TopCaller>> callers = background.wait();
    ASSERT_TRUE(callers.has_value());
    EXPECT_EQ(described(*callers), countedHere(QDate(2024, 3, 2), QDate(2024, 3, 2)));
}

// The window then counts them on the desk's connection.
TEST_F(BackgroundTopCallersTest, AConnectionThatCannotOpenGivesNoAnswer)
{
    // The working settings are copied and both the file and the database name point at places that
    // do not exist, so the open fails whether the engine uses a file or a server.
    ConnectionSettings unreachable = m_db->settings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    unreachable.file = dir.filePath(QStringLiteral("no such folder/Tele.db"));
    unreachable.database = QStringLiteral("no_such_database");
    BackgroundTopCallers background(unreachable, d());
    background.start(QDate(2024, 3, 1), QDate(2024, 3, 2));
    // A failed open yields no value rather than an empty list, so "no callers" and "no answer"
    // stay apart.
    EXPECT_FALSE(background.wait().has_value());
}

}  // namespace

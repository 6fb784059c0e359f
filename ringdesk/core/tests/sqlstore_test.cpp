// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL layer on either engine: schema, settings rows, record set, call logging, upgrade scripts.
#include "testdatabase.h"

#include "platform/codepage.h"
#include "ringdesk/core/languagewords.h"
#include "ringdesk/core/postgresdialect.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/statestore.h"
#include "ringdesk/core/updatescript.h"
#include "testing/testenvironment.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Runs the SQL layer's tests on the engine named by kTestEngine: schema creation, State rows
// through StateStore, RecordSet moves and edits, searches, call logging with its repeat rule, and
// upgrade scripts. SetUp gives each test a new TestDatabase with the schema ensured, and scalar,
// count and exec run statements on its connection. StateRowsTest and UpdateScriptTest derive from
// this fixture; they add a store factory that collects errors and a per-test script folder. Some
// expectations differ by engine: Postgres stores a repeated call once, while SQLite keeps every
// call.
class SqlStoreTest : public ::testing::TestWithParam<SqlEngine> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(GetParam());
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        QSqlDatabase db = m_db->db();
        QString error;
        // ASSERT inside SetUp stops the test when the database cannot be opened or the schema
        // cannot be made. Every test body may therefore assume the tables and views exist.
        ASSERT_TRUE(schema::ensure(db, d(), &error)) << error.toStdString();
    }

    const SqlDialect& d() const { return m_db->dialect(); }
    QSqlDatabase db() const { return m_db->db(); }

    // The first column of the first row of a statement, or an invalid value.
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(statement);
        // Values are bound by position, so they must be listed in the order of the ? placeholders.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        // A failed statement adds a non-fatal failure and returns an invalid QVariant. toInt reads
        // that as 0 and toString as empty, so the caller's comparison still runs and also fails.
        if (!q.exec()) {
            ADD_FAILURE() << q.lastError().text().toStdString() << " in " << statement.toStdString();
            return {};
        }
        // An empty result also gives an invalid QVariant, the same as a failed statement.
        return q.next() ? q.value(0) : QVariant();
    }
    int count(const QString& table) const
    {
        // The table name goes through the dialect's quote, so the same call works on either
        // engine.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + d().quote(table)).toInt();
    }
    void exec(const QString& statement) const
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(statement))
            << q.lastError().text().toStdString() << " in " << statement.toStdString();
    }

    std::unique_ptr<TestDatabase> m_db;
};

// Names each instantiation after its engine, so every reported test name shows which engine ran
// it.
std::string paramName(const ::testing::TestParamInfo<SqlEngine>& info)
{
    return engineName(info.param);
}

// --- schema -----------------------------------------------------------------------------------

TEST(SqlDialectText, DateTimesAreWrittenTheWayTheyAreStored)
{
    // dateText must match Qt's yyyy-MM-dd hh:mm:ss text in every case. This includes dropped
    // milliseconds (08:30:15.999 gives 08:30:15), years outside 1000 to 9999 and an invalid
    // QDateTime.
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 1, 1), QTime(8, 0)),        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)),    QDateTime(QDate(1000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 30, 5)), QDateTime(QDate(999, 5, 6), QTime(7, 8, 9)),
        QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15, 999)),
        // Years outside four digits take the general formatter's way.
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),           QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3)),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0)),       QDateTime(),
    };
    for (const QDateTime& t : cases)
        EXPECT_EQ(SqlDialect::dateText(t), t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
            << t.toString(Qt::ISODateWithMs).toStdString();
}

TEST_P(SqlStoreTest, SchemaIsMadeOnceAndNamesCompareWithoutCase)
{
    QSqlDatabase conn = db();
    QString error;
    EXPECT_TRUE(schema::ensure(conn, d(), &error)) << error.toStdString();  // second run: left alone
    const QStringList names = schema::tablesAndViews(conn, d());
    for (const char* t : {"Users", "Logs", "State", "vTeleLogs"})
        EXPECT_TRUE(names.contains(QLatin1String(t), Qt::CaseInsensitive)) << t;

    // Statements of the client's windows write names in either case, with or without quoting.
    exec(QStringLiteral("Insert Into Logs(Tele,CTime) Values('801', '2024-05-06 07:08:09')"));
    // logs, LOGS and id must all resolve to the table and column created as Logs and ID. The
    // column User is written through the dialect's quote on both engines.
    EXPECT_EQ(scalar(QStringLiteral("Select Tele From logs Where ID=(Select Max(id) From LOGS)")).toString(),
              QStringLiteral("801"));
    exec(QStringLiteral("Insert Into Users(") + d().quote(QStringLiteral("User")) +
         QStringLiteral(", Tele1) Values('张三', '801')"));
    EXPECT_EQ(scalar(QStringLiteral("Select ") + d().quote(QStringLiteral("User")) +
                     QStringLiteral(" From Users Where tele1='801'"))
                  .toString(),
              QStringLiteral("张三"));
}

TEST_P(SqlStoreTest, CallViewHasEveryCallWithItsContactOrNone)
{
    exec(QStringLiteral("INSERT INTO Users (Corp, Tele1) VALUES ('Acme', '555')"));
    const int uid = scalar(QStringLiteral("SELECT MAX(ID) FROM Users")).toInt();
    QSqlQuery q(db());
    // dateParam wraps the placeholder, so a time given as text can be bound as the call time on
    // either engine.
    q.prepare(QStringLiteral("INSERT INTO Logs (Tele, CTime, UserID) VALUES (?, ") +
              d().dateParam(QStringLiteral("?")) + QStringLiteral(", ?)"));
    q.addBindValue(QStringLiteral("555"));
    q.addBindValue(QStringLiteral("2024-01-02 03:04:05"));
    q.addBindValue(uid);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    exec(QStringLiteral("INSERT INTO Logs (Tele, CTime) VALUES ('777', '2024-01-02 03:05:00')"));

    RecordSet rs(m_db->connectionName(), d());
    // setSql also takes the statement as parts. ORDER BY ID puts the call that has a contact
    // first.
    rs.setSql({QStringLiteral("SELECT * FROM vTeleLogs"), QStringLiteral("ORDER BY ID")});
    ASSERT_TRUE(rs.open()) << rs.lastError().toStdString();
    ASSERT_EQ(rs.recordCount(), 2);
    // vTeleLogs must expose all twenty of these columns: the call's own fields and the contact's.
    for (const char* c :
         {"ID",   "UID",   "CTime", "Tele", "Note", "Deal", "Recorder", "Operater", "User",     "Corp",
          "Addr", "Tele1", "Tele6", "Depa", "Rank", "Rema", "Mail",     "Http",     "PostCode", "Grp"})
        EXPECT_TRUE(rs.hasField(QLatin1String(c))) << c;
    EXPECT_EQ(rs.fieldByName(QStringLiteral("UID")).toInt(), uid);
    EXPECT_EQ(rs.fieldText(QStringLiteral("Corp")), QStringLiteral("Acme"));
    EXPECT_EQ(rs.fieldText(QStringLiteral("CTime")), QStringLiteral("2024-01-02 03:04:05"));
    rs.next();
    // The second call has no UserID, so its UID is present but null. The lower-case name uid still
    // finds the field.
    EXPECT_TRUE(rs.fieldByName(QStringLiteral("uid")).isNull());
    EXPECT_EQ(rs.fieldText(QStringLiteral("Tele")), QStringLiteral("777"));
}

// --- settings rows ----------------------------------------------------------------------------

class StateRowsTest : public SqlStoreTest {
protected:
    // Uses the words for language 2052 unless told otherwise; these words decide the yes and no
    // texts of readBool and writeBool. Each reported error is appended to m_errors so tests can
    // assert on them.
    StateStore store(const LanguageWords& words = LanguageWords::forLanguage(2052))
    {
        return StateStore(m_db->connectionName(), d(), words, [this](const QString& m) { m_errors << m; });
    }
    QStringList m_errors;
};

TEST_P(StateRowsTest, MissingRowIsWrittenWithTheDefaultAndADate)
{
    // On a row not found, each read returns its default and stores that default as a new row. The
    // check below lists the four rows in insert order.
    StateStore s = store();
    EXPECT_EQ(s.readValue(QStringLiteral("系统参数"), QStringLiteral("来电记录文件"),
                          QStringLiteral("/x/TeleLogs.txt")),
              QStringLiteral("/x/TeleLogs.txt"));
    EXPECT_EQ(s.readInt(QStringLiteral("系统参数"), QStringLiteral("显示来电时间"), 60), 60);
    EXPECT_TRUE(s.readBool(QStringLiteral("系统参数"), QStringLiteral("保存来电信息"), true));
    EXPECT_FALSE(s.readBool(QStringLiteral("系统参数"), QStringLiteral("使用计算机时间"), false));

    RecordSet rs(m_db->connectionName(), d());
    rs.setSql(QStringLiteral("SELECT Ident, Value, ModiDate FROM State WHERE Section = :s ORDER BY ID"));
    rs.bindValue(QStringLiteral(":s"), QStringLiteral("系统参数"));
    ASSERT_TRUE(rs.open()) << rs.lastError().toStdString();
    QStringList rows;
    // recNo() >= 0 guards an empty result. On this record set eof is already true on the last row,
    // not past it (as last() shows further down), so the loop handles that row and then breaks.
    for (rs.first(); rs.recNo() >= 0; rs.next()) {
        rows << rs.fieldText(QStringLiteral("Ident")) + u'=' + rs.fieldText(QStringLiteral("Value"));
        // ModiDate holds a full yyyy-MM-dd hh:mm:ss stamp, which is 19 characters.
        EXPECT_EQ(rs.fieldText(QStringLiteral("ModiDate")).size(), 19);
        if (rs.eof())
            break;
    }
    // With these words the booleans are stored as 是 for true and 否 for false, not as numbers.
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("来电记录文件=/x/TeleLogs.txt"), QStringLiteral("显示来电时间=60"),
                           QStringLiteral("保存来电信息=是"), QStringLiteral("使用计算机时间=否")}));
    // Read again: found, nothing added.
    EXPECT_EQ(s.readInt(QStringLiteral("系统参数"), QStringLiteral("显示来电时间"), 5), 60);
    EXPECT_EQ(count(QStringLiteral("State")), 4);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_P(StateRowsTest, QuotesInSectionIdentAndValueAreStoredAsTheyAre)
{
    StateStore s = store();
    struct Case {
        QString section, ident, value;
    } cases[] = {
        {QStringLiteral("Sys'tem"), QStringLiteral("Caller's name"), QStringLiteral("it's")},
        {QStringLiteral("System"), QStringLiteral("a'' b"), QStringLiteral("'; DROP TABLE State; --")},
        {QStringLiteral("\"quoted\""), QStringLiteral("[Ident]"), QStringLiteral("\\n\"x\"")},
    };
    // Each row is first absent, so the default comes back, and is then written. Quotes, brackets
    // and SQL text must round-trip unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(s.readValue(c.section, c.ident, QStringLiteral("default")), QStringLiteral("default"));
        EXPECT_TRUE(s.writeValue(c.section, c.ident, c.value));
    }
    for (const Case& c : cases)
        EXPECT_EQ(s.readValue(c.section, c.ident, QStringLiteral("other")), c.value) << c.ident.toStdString();
    EXPECT_EQ(count(QStringLiteral("State")), 3);  // written over, never added twice
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_P(StateRowsTest, YesNoWordsFollowTheLanguage)
{
    StateStore chinese = store(LanguageWords::forLanguage(2052));
    StateStore english = store(LanguageWords::forLanguage(1033));
    // The 1033 words use System as their settings section.
    EXPECT_EQ(english.words().settingsSection, QStringLiteral("System"));

    english.writeBool(QStringLiteral("S"), QStringLiteral("flag"), true);
    EXPECT_EQ(english.readValue(QStringLiteral("S"), QStringLiteral("flag"), QString()),
              QStringLiteral("Yes"));
    EXPECT_TRUE(english.readBool(QStringLiteral("S"), QStringLiteral("flag"), false));
    EXPECT_FALSE(chinese.readBool(QStringLiteral("S"), QStringLiteral("flag"), true));  // "Yes" is not "是"

    // yES is read as yes under the 1033 words, so the comparison ignores case.
    english.writeValue(QStringLiteral("S"), QStringLiteral("flag"), QStringLiteral("yES"));
    EXPECT_TRUE(english.readBool(QStringLiteral("S"), QStringLiteral("flag"), false));
    chinese.writeBool(QStringLiteral("S"), QStringLiteral("flag2"), false);
    EXPECT_EQ(chinese.readValue(QStringLiteral("S"), QStringLiteral("flag2"), QString()),
              QStringLiteral("否"));
}

TEST_P(StateRowsTest, IntegerThatIsNotANumberGivesTheDefault)
{
    StateStore s = store();
    // A value with trailing letters, 12x, is not partly parsed, so readInt returns the default 7.
    // writeInt then stores -3, which reads back as a negative number.
    s.writeValue(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("12x"));
    EXPECT_EQ(s.readInt(QStringLiteral("S"), QStringLiteral("n"), 7), 7);
    s.writeInt(QStringLiteral("S"), QStringLiteral("n"), -3);
    EXPECT_EQ(s.readInt(QStringLiteral("S"), QStringLiteral("n"), 7), -3);
}

TEST_P(StateRowsTest, WithoutConnectionReadsReportAndGiveTheDefault)
{
    // No connection is registered under this name, so every read fails. Both reads return their
    // defaults, and each reports one error, the first one naming its SELECT.
    StateStore s(QStringLiteral("no-such-connection"), d(), LanguageWords::forLanguage(2052),
                 [this](const QString& m) { m_errors << m; });
    EXPECT_EQ(s.readValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(s.readBool(QStringLiteral("S"), QStringLiteral("b"), true));
    ASSERT_EQ(m_errors.size(), 2);
    EXPECT_TRUE(m_errors[0].contains(QStringLiteral("SELECT")));
}

// --- record set -------------------------------------------------------------------------------

TEST_P(SqlStoreTest, RecordSetMovesEditsAndInserts)
{
    for (const char* tele : {"1001", "1002", "1003"})
        exec(QStringLiteral("INSERT INTO Logs (Tele, CTime) VALUES ('%1', '2024-02-03 04:05:06')")
                 .arg(QLatin1String(tele)));
    RecordSet rs(m_db->connectionName(), d());
    int scrolls = 0;
    // afterScroll fires on open and on each move. open, last and prior make the three counted
    // below.
    QObject::connect(&rs, &RecordSet::afterScroll, [&] { ++scrolls; });
    rs.setUpdateTable(QStringLiteral("Logs"));
    rs.setSql({QStringLiteral("Select * From Logs"), QStringLiteral("Where Tele LIKE :t"),
               QStringLiteral("Order By ID Desc")});
    // containsPattern of 00 matches all three numbers, and Order By ID Desc puts 1003 first.
    rs.bindValue(QStringLiteral(":t"), SqlDialect::containsPattern(QStringLiteral("00")));
    ASSERT_TRUE(rs.open()) << rs.lastError().toStdString();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(scrolls, 1);
    // Right after open the cursor is on the first row, so bof is true and Tele is 1003. Field
    // names match in any case.
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.fieldText(QStringLiteral("TELE")), QStringLiteral("1003"));
    rs.last();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.fieldText(QStringLiteral("tele")), QStringLiteral("1001"));
    rs.prior();
    EXPECT_EQ(rs.fieldText(QStringLiteral("Tele")), QStringLiteral("1002"));
    EXPECT_EQ(scrolls, 3);

    // Edit the current row; moving away posts it.
    ASSERT_TRUE(rs.edit());
    rs.setFieldValue(QStringLiteral("Note"), QStringLiteral("rang twice, it's urgent"));
    // Setting Done marks the row as handled. Afterwards the notHandled condition counts 2 rows:
    // the two that were not edited.
    rs.setFieldValue(QStringLiteral("Done"), true);
    rs.first();
    // Moving with first posts the pending edit, so the state is back to Browse and the new Note is
    // in the table.
    EXPECT_EQ(rs.state(), RecordSet::State::Browse) << rs.lastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Note FROM Logs WHERE Tele = '1002'")).toString(),
              QStringLiteral("rang twice, it's urgent"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE ") + d().notHandled()).toInt(), 2);

    // Cancel leaves the database alone.
    ASSERT_TRUE(rs.edit());
    rs.setFieldValue(QStringLiteral("Note"), QStringLiteral("discarded"));
    EXPECT_EQ(rs.fieldText(QStringLiteral("Note")), QStringLiteral("discarded"));
    // cancel drops the change that was never posted. The current row, 1003, shows its empty Note
    // again and the table is untouched.
    rs.cancel();
    EXPECT_TRUE(rs.fieldText(QStringLiteral("Note")).isEmpty());

    // Insert: the database assigns the key, which the row then carries.
    ASSERT_TRUE(rs.append());
    rs.setFieldValue(QStringLiteral("Tele"), QStringLiteral("2000"));
    rs.setFieldValue(QStringLiteral("CTime"), QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)));
    // post inserts the row and reads the key the database generated into the ID field, which is
    // compared with MAX(ID).
    ASSERT_TRUE(rs.post()) << rs.lastError().toStdString();
    const int key = rs.fieldByName(QStringLiteral("ID")).toInt();
    EXPECT_EQ(key, scalar(QStringLiteral("SELECT MAX(ID) FROM Logs")).toInt());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Tele FROM Logs WHERE ID = ?"), {key}).toString(),
              QStringLiteral("2000"));
    // The QDateTime set on CTime is stored as 2024-03-04 05:06:07, as textOf shows.
    EXPECT_EQ(RecordSet::textOf(scalar(QStringLiteral("SELECT CTime FROM Logs WHERE ID = ?"), {key})),
              QStringLiteral("2024-03-04 05:06:07"));
}

TEST_P(SqlStoreTest, RecordSetEditOfARowDeletedMeanwhileIsNotReportedAsStored)
{
    exec(QStringLiteral("INSERT INTO Logs (Tele, CTime) VALUES ('1001', '2024-02-03 04:05:06')"));
    RecordSet rs(m_db->connectionName(), d());
    rs.setUpdateTable(QStringLiteral("Logs"));
    rs.setSql(QStringLiteral("Select * From Logs"));
    ASSERT_TRUE(rs.open()) << rs.lastError().toStdString();
    ASSERT_TRUE(rs.edit());
    rs.setFieldValue(QStringLiteral("Note"), QStringLiteral("called back"));
    exec(QStringLiteral("DELETE FROM Logs"));  // another desk, meanwhile
    // The row was deleted under the record set, so the update matches nothing. post must fail with
    // an error and stay in Edit instead of claiming the note was stored.
    EXPECT_FALSE(rs.post());
    EXPECT_FALSE(rs.lastError().isEmpty());
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    rs.next();  // a move cannot store it either
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    // Only cancel leaves Edit here; the Logs table stays empty.
    rs.cancel();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(count(QStringLiteral("Logs")), 0);
}

TEST_P(SqlStoreTest, RecordSetReportsABadStatement)
{
    RecordSet rs(m_db->connectionName(), d());
    rs.setSql(QStringLiteral("SELECT * FROM NoSuchTable"));
    // open fails and leaves the record set closed. edit is then refused because no row exists.
    EXPECT_FALSE(rs.open());
    EXPECT_FALSE(rs.lastError().isEmpty());
    EXPECT_FALSE(rs.isOpen());
    EXPECT_FALSE(rs.edit());
}

TEST_P(SqlStoreTest, ContainsSearchTreatsWildcardsAsText)
{
    exec(QStringLiteral("INSERT INTO Users (Tele1) VALUES ('0755-8888')"));
    exec(QStringLiteral("INSERT INTO Users (Tele1) VALUES ('100%_x')"));
    auto matches = [&](const QString& text) {
        RecordSet rs(m_db->connectionName(), d());
        rs.setSql(QStringLiteral("SELECT ID FROM Users WHERE ") +
                  d().containsTest(QStringLiteral("Tele1"), QStringLiteral(":p")));
        // containsPattern escapes % and _ so they match as text. Each therefore finds only the
        // 100%_x row; unescaped, they would match both rows.
        rs.bindValue(QStringLiteral(":p"), SqlDialect::containsPattern(text));
        EXPECT_TRUE(rs.open()) << rs.lastError().toStdString();
        return rs.recordCount();
    };
    EXPECT_EQ(matches(QStringLiteral("8888")), 1);
    EXPECT_EQ(matches(QStringLiteral("%")), 1);
    EXPECT_EQ(matches(QStringLiteral("_")), 1);
    EXPECT_EQ(matches(QStringLiteral("55-")), 1);
    EXPECT_EQ(matches(QStringLiteral("9")), 0);
}

TEST_P(SqlStoreTest, TelephoneSearchFindsANumberInAnyOfTheSixColumns)
{
    exec(QStringLiteral(
        "INSERT INTO Users (Corp, Tele1, Tele4) VALUES ('a', '0755-26881234', '13912345678')"));
    exec(QStringLiteral("INSERT INTO Users (Corp, Tele6) VALUES ('b', '020-8765\"43')"));
    exec(QStringLiteral("INSERT INTO Users (Corp, Tele2) VALUES ('c', '88')"));
    auto found = [&](const QString& text) {
        // telephoneContains returns the condition text together with its named values. Each value
        // must be bound before open.
        const SqlDialect::Condition c = d().telephoneContains(text);
        RecordSet rs(m_db->connectionName(), d());
        rs.setSql({QStringLiteral("SELECT Corp FROM Users"), QStringLiteral("WHERE ") + c.sql,
                   QStringLiteral("ORDER BY ID")});
        for (const auto& v : c.values)
            rs.bindValue(v.first, v.second);
        EXPECT_TRUE(rs.open()) << rs.lastError().toStdString();
        QStringList corps;
        // Rows are read by index through value(i, 0), collecting the Corp texts in ID order and
        // joining them with commas.
        for (int i = 0; i < rs.recordCount(); ++i)
            corps << RecordSet::textOf(rs.value(i, 0));
        return corps.join(u',');
    };
    EXPECT_EQ(found(QStringLiteral("26881234")), QStringLiteral("a"));  // the local part of Tele1
    EXPECT_EQ(found(QStringLiteral("12345678")), QStringLiteral("a"));  // Tele4
    EXPECT_EQ(found(QStringLiteral("765\"4")), QStringLiteral("b"));    // a quote in the search text
    EXPECT_EQ(found(QStringLiteral("88")), QStringLiteral("a,c"));      // short texts too
    EXPECT_EQ(found(QStringLiteral("99999")), QString());
}

// Earlier versions kept a trigram index of the six columns, which every contact write paid for.
TEST_P(SqlStoreTest, TheTrigramIndexOfEarlierVersionsIsDroppedWhenTheSchemaIsChecked)
{
    // Builds what earlier versions created: on Postgres, the pg_trgm extension and six GIN
    // indexes; on SQLite, an fts5 trigram table with three triggers. schema::ensure must then
    // remove all of them.
    const bool pg = GetParam() == SqlEngine::Postgres;
    QStringList earlier;
    if (pg) {
        earlier << QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm");
        for (int k = 1; k <= 6; ++k)
            earlier << QStringLiteral("CREATE INDEX ix_users_tele%1_trgm ON users USING gin (tele%1 gin_trgm_ops)")
                           .arg(k);
    } else {
        earlier << QStringLiteral("CREATE VIRTUAL TABLE UsersTele USING fts5(Tele1, Tele2, Tele3, Tele4, Tele5, "
                                  "Tele6, content='Users', content_rowid='ID', tokenize='trigram')");
        for (const char* event : {"ai AFTER INSERT", "ad AFTER DELETE", "au AFTER UPDATE"})
            earlier << QStringLiteral("CREATE TRIGGER UsersTele_%1 ON Users BEGIN SELECT 1; END")
                           .arg(QLatin1String(event));
    }
    for (const QString& statement : earlier)
        exec(statement);
    // The count must first be above zero, which proves the objects exist, and then zero after
    // ensure.
    const QString left = pg ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE '%trgm'")
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'UsersTele%'");
    ASSERT_GT(scalar(left).toInt(), 0);
    QSqlDatabase conn = db();
    ASSERT_TRUE(schema::ensure(conn, d()));
    EXPECT_EQ(scalar(left).toInt(), 0);
}

// --- call logging -----------------------------------------------------------------------------

struct CallStep {
    const char* number;
    const char* time;
};
// One scenario of calls given to logCall. serverRows is the number of Logs rows that Postgres
// should keep after them.
struct RepeatCase {
    const char* name;
    std::vector<CallStep> calls;
    int serverRows;  // the embedded engine keeps every call
};

TEST_P(SqlStoreTest, RepeatOfTheNewestCallWithinAMinuteIsStoredOnceOnTheServer)
{
    // Only a repeat of the newest call within 59 seconds is dropped. 10:00:00 then 10:00:59 keeps
    // one row, 60 seconds apart keeps two, and another number in between breaks the repeat. A
    // repeat stamped earlier than the stored call, or in the same second, is also dropped.
    const RepeatCase cases[] = {
        {"59 s apart", {{"8001", "2024-06-01 10:00:00"}, {"8001", "2024-06-01 10:00:59"}}, 1},
        {"60 s apart", {{"8001", "2024-06-01 10:00:00"}, {"8001", "2024-06-01 10:01:00"}}, 2},
        {"other number between",
         {{"8001", "2024-06-01 10:00:00"}, {"8002", "2024-06-01 10:00:10"}, {"8001", "2024-06-01 10:00:20"}},
         3},
        {"new time before the stored one",
         {{"8001", "2024-06-01 10:05:00"}, {"8001", "2024-06-01 10:00:00"}},
         1},
        {"same second", {{"8001", "2024-06-01 10:00:00"}, {"8001", "2024-06-01 10:00:00"}}, 1},
    };
    QSqlDatabase conn = db();
    for (const RepeatCase& c : cases) {
        // Each case starts from an empty Logs table.
        exec(QStringLiteral("DELETE FROM Logs"));
        for (const CallStep& call : c.calls) {
            bool stored = false;
            QString error;
            ASSERT_TRUE(
                d().logCall(conn, QLatin1String(call.number), QLatin1String(call.time), &stored, &error))
                << error.toStdString();
        }
        // SQLite stores every call, so its expected count is the number of calls in the case.
        const int expected = d().engine() == SqlEngine::Postgres ? c.serverRows : int(c.calls.size());
        EXPECT_EQ(count(QStringLiteral("Logs")), expected) << c.name;
    }
}

TEST_P(SqlStoreTest, EightDesksLoggingTheSameCallAtOnceLeaveOneRecord)
{
    constexpr int kDesks = 8;
    // The latch makes all eight threads open their connections before any of them logs, so the
    // calls overlap.
    std::latch ready(kDesks);
    std::vector<std::thread> desks;
    std::vector<QString> errors(kDesks);
    for (int i = 0; i < kDesks; ++i) {
        desks.emplace_back([&, i] {
            const QString name = QStringLiteral("desk-%1").arg(i);
            {
                // Each thread opens its own named connection, because a Qt SQL connection may be
                // used only in the thread that made it.
                QSqlDatabase conn = m_db->openConnection(name);
                ready.arrive_and_wait();
                if (!conn.isOpen())
                    errors[i] = conn.lastError().text();
                else if (!d().logCall(conn, QStringLiteral("13800138000"),
                                      QStringLiteral("2024-06-01 12:00:00"), nullptr, &errors[i]) &&
                         errors[i].isEmpty())
                    errors[i] = QStringLiteral("failed");
                conn.close();
            }
            // Runs after the block, so conn has been destroyed before the connection is removed.
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (auto& t : desks)
        t.join();
    for (int i = 0; i < kDesks; ++i)
        EXPECT_TRUE(errors[i].isEmpty()) << i << ": " << errors[i].toStdString();
    // Postgres keeps one row for the eight identical calls; SQLite keeps all eight.
    EXPECT_EQ(count(QStringLiteral("Logs")), d().engine() == SqlEngine::Postgres ? 1 : kDesks);
}

TEST_P(SqlStoreTest, RepeatCheckSeesTheOtherDesksCallUnderAStricterServerDefault)
{
    if (d().engine() != SqlEngine::Postgres)
        return;  // the repeat rule is the server's alone
    // Another desk holds the logging lock and has just inserted the same call.
    QSqlDatabase other = db();
    // The fixture's connection plays the other desk. Inside an open transaction it takes the
    // advisory lock kLogCallLock and inserts the call. The lock is held until commit, and the
    // insert is not visible to others before then.
    ASSERT_TRUE(other.transaction());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(PostgresDialect::kLogCallLock)));
        ASSERT_TRUE(q.exec(
            QStringLiteral("INSERT INTO Logs (Tele, CTime) VALUES ('13800138000', '2024-06-01 12:00:00')")));
    }
    // This desk's server gives its sessions repeatable read by default; it waits for the lock.
    QString error;
    std::atomic<bool> done{false};
    std::thread desk([&] {
        const QString name = QStringLiteral("strict-desk");
        {
            QSqlDatabase conn = m_db->openConnection(name);
            // Only one row is expected at the end. logCall's repeat check must therefore see the
            // other desk's committed insert, even though this session defaults to repeatable read.
            QSqlQuery(conn).exec(
                QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
            if (!d().logCall(conn, QStringLiteral("13800138000"), QStringLiteral("2024-06-01 12:00:10"),
                             nullptr, &error) &&
                error.isEmpty())
                error = QStringLiteral("failed");
            conn.close();
        }
        QSqlDatabase::removeDatabase(name);
        done = true;
    });
    bool waiting = false;
    // Polls pg_locks up to 500 times, 10 ms apart (about five seconds). It stops when an ungranted
    // advisory lock shows the desk is blocked, or when the thread has finished.
    for (int i = 0; i < 500 && !waiting && !done; ++i) {
        waiting = scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"))
                      .toInt() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting);
    // Commit releases the transaction-level lock and makes the insert visible, so the waiting
    // desk's logCall proceeds.
    ASSERT_TRUE(other.commit());
    desk.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The call ten seconds later is a repeat, so only the other desk's row remains.
    EXPECT_EQ(count(QStringLiteral("Logs")), 1);
}

// --- upgrade scripts --------------------------------------------------------------------------

class UpdateScriptTest : public SqlStoreTest {
protected:
    void SetUp() override
    {
        SqlStoreTest::SetUp();
        // s_n gives each test its own folder (upd-1, upd-2 and so on), so a script or log left by
        // one test is never read by the next.
        m_dir = QString::fromStdString(testenv::root()) + QStringLiteral("/upd-%1/").arg(++s_n);
        QDir().mkpath(m_dir);
    }
    void writeScript(const QString& text)
    {
        // The script name comes from the dialect, so each engine reads its own script file.
        QFile f(m_dir + updatescript::scriptName(d()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QString log() const
    {
        QFile f(m_dir + QStringLiteral("Update.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    updatescript::Outcome run()
    {
        QSqlDatabase conn = db();
        return updatescript::runUpgrade(conn, d(), m_dir);
    }
    QString m_dir;
    static inline int s_n = 0;
};

TEST_P(UpdateScriptTest, StatementsEndAtGoLinesAndTheScriptIsDeleted)
{
    // GO lines may be in any case and have surrounding spaces. The lines end in CRLF.
    writeScript(QStringLiteral("INSERT INTO State (Section, Ident, Value)\r\n"
                               "VALUES ('U', 'a', '1')\r\n"
                               "  go  \r\n"
                               "INSERT INTO State (Section, Ident, Value) VALUES ('U', 'b', '2')\r\n"
                               "GO\r\n"));
    EXPECT_EQ(run(), updatescript::Outcome::AllRan);
    EXPECT_EQ(count(QStringLiteral("State")), 2);
    EXPECT_FALSE(QFile::exists(m_dir + updatescript::scriptName(d())));
    const QString text = log();
    EXPECT_TRUE(text.startsWith(QStringLiteral("修改日期:"))) << text.toStdString();
    // The log starts with a date header and holds each statement followed by a GO line, with CRLF
    // line ends. The first statement's line keeps a space before its CRLF.
    EXPECT_TRUE(text.contains(
        QStringLiteral("INSERT INTO State (Section, Ident, Value) \r\nVALUES ('U', 'a', '1')\r\nGO\r\n")))
        << text.toStdString();
    EXPECT_EQ(run(), updatescript::Outcome::NoScript);  // gone after its first run
}

TEST_P(UpdateScriptTest, AScriptInGb18030KeepsItsChineseText)
{
    {
        QFile f(m_dir + updatescript::scriptName(d()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script is written as GB18030 bytes, not UTF-8, and runUpgrade must still store the
        // Chinese values intact.
        f.write(QByteArray::fromStdString(platform::utf8ToGb18030(
            "INSERT INTO State (Section, Ident, Value) VALUES ('系统状态', 'gb', '张三')\r\nGO\r\n")));
    }
    EXPECT_EQ(run(), updatescript::Outcome::AllRan);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Value FROM State WHERE Section = ? AND Ident = 'gb'"),
                     {QStringLiteral("系统状态")})
                  .toString(),
              QStringLiteral("张三"));
}

TEST_P(UpdateScriptTest, TextAfterTheLastGoIsNotRun)
{
    // The last statement has no GO after it, so it is not run; the script is still deleted.
    writeScript(QStringLiteral("INSERT INTO State (Section, Ident) VALUES ('U', 'a')\nGO\n"
                               "INSERT INTO State (Section, Ident) VALUES ('U', 'never')\n"));
    EXPECT_EQ(run(), updatescript::Outcome::AllRan);
    EXPECT_EQ(count(QStringLiteral("State")), 1);
    EXPECT_FALSE(QFile::exists(m_dir + updatescript::scriptName(d())));
}

TEST_P(UpdateScriptTest, AFailingStatementIsLoggedAndTheOthersStillRun)
{
    writeScript(QStringLiteral("INSERT INTO State (Section, Ident) VALUES ('U', 'before')\nGO\n"
                               "INSERT INTO NoSuchTable VALUES (1)\nGO\n"
                               "INSERT INTO State (Section, Ident) VALUES ('U', 'after')\nGO\n"));
    // A failing statement does not stop the rest: both before and after are stored, and the
    // outcome is SomeFailed. The failing text is logged under its heading, and the script is
    // deleted.
    EXPECT_EQ(run(), updatescript::Outcome::SomeFailed);
    // On the server the script ran in a transaction that is committed all the same.
    EXPECT_EQ(count(QStringLiteral("State")), 2);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("以下语句运行出错\r\nINSERT INTO NoSuchTable VALUES (1)\r\n")))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(m_dir + updatescript::scriptName(d())));
    // Opening a new transaction succeeds only if runUpgrade left none open on the connection; the
    // rollback then ends it.
    QSqlDatabase conn = db();
    EXPECT_TRUE(conn.transaction());
    conn.rollback();
}

// Each suite is instantiated once, for the engine that kTestEngine names.
INSTANTIATE_TEST_SUITE_P(Engine, SqlStoreTest, ::testing::Values(kTestEngine), paramName);
INSTANTIATE_TEST_SUITE_P(Engine, StateRowsTest, ::testing::Values(kTestEngine), paramName);
INSTANTIATE_TEST_SUITE_P(Engine, UpdateScriptTest, ::testing::Values(kTestEngine), paramName);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts out to a workbook or a text file and back into an empty table, on the engine this program
// was built for; the key-field update against stored contacts.
#include "fixtures.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/features/numbers/usernumberstore.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/sqltable.h"
#include "ringdesk/features/spreadsheet/tableimporttarget.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheets;

namespace {

// Column names of the contacts table, in the order addContact binds values and contents() reads
// them back; the heading at the same index in kTitles belongs to that field.
const QStringList kFields{"User", "Corp", "Addr", "Tele1", "Tele2", "Tele3", "Tele4", "Tele5", "Tele6",
                          "Depa", "Rank", "Rema", "Mail", "Http", "PostCode", "Grp", "CDate"};
const char* const kTitles[] = {"姓名", "公司名称", "联系地址", "常用电话", "移动电话", "办公电话", "家庭电话", "传真电话",
                               "其它电话", "所属部门", "职位", "备注", "电子邮件", "主页", "邮政编码", "分组", "创建日期"};

// Pairs each field with its heading by index, so kFields and kTitles must stay the same length and
// in the same order; every column gets the same third value, 10.
Grid contactGrid()
{
    Grid grid;
    for (int i = 0; i < kFields.size(); ++i)
        grid.append({kFields[i], QString::fromUtf8(kTitles[i]), 10});
    return grid;
}

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A row of contents(): the given fields by name, every other one empty.
QString row(const QHash<QString, QString>& values)
{
    // Joins all seventeen fields with '|', so row({{"User", "甲"}}) gives "甲" followed by sixteen
    // separators. This matches the text contents() builds, which lets a test compare whole rows.
    QStringList texts;
    for (const QString& f : kFields)
        texts << values.value(f);
    return texts.join(u'|');
}

}  // namespace

class SpreadsheetRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own database on kTestEngine with the schema in place; a failed ASSERT
        // here stops the test before its body runs.
        m_db = std::make_unique<TestDatabase>(kTestEngine);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        QSqlDatabase db = m_db->db();
        QString error;
        ASSERT_TRUE(schema::ensure(db, m_db->dialect(), &error)) << error.toStdString();
    }
    QString q(const QString& name) const { return m_db->dialect().quote(name); }
    // Values are bound by position in the order given. A failing ASSERT in this helper fails the
    // test but returns only from the helper, so the caller goes on.
    void exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(m_db->db());
        ASSERT_TRUE(query.prepare(statement)) << query.lastError().text().toStdString();
        for (const QVariant& v : values)
            query.addBindValue(v);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString() << statement.toStdString();
    }
    void addContact(const QVariantList& values)
    {
        // Binds a value to each of the first values.size() fields in kFields order, so a short
        // list fills User, Corp, Addr… and leaves the rest out. Only a full seventeen-value list
        // reaches CDate. That placeholder is wrapped by the dialect's dateParam so the text from
        // dateText is read as a date.
        QStringList columns, marks;
        for (int i = 0; i < values.size(); ++i) {
            columns << q(kFields[i]);
            marks << (kFields[i] == QLatin1String("CDate") ? m_db->dialect().dateParam(QStringLiteral("?"))
                                                           : QStringLiteral("?"));
        }
        exec("INSERT INTO " + q("Users") + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }
    // Every contact as texts, by name; an empty value and a missing one read alike in a file.
    QStringList contents()
    {
        // Sorting by User and then Corp keeps the comparison stable across engines for contacts
        // that share a name. The expected lists in the tests follow this order. CDate is read as a
        // date-time and every other field as text.
        QStringList columns;
        for (const QString& f : kFields)
            columns << q(f);
        QSqlQuery query(m_db->db());
        EXPECT_TRUE(query.exec("SELECT " + columns.join(", ") + " FROM " + q("Users") + " ORDER BY " + q("User") +
                               ", " + q("Corp")));
        QStringList rows;
        while (query.next()) {
            QStringList texts;
            for (int i = 0; i < kFields.size(); ++i)
                texts << valueText(query.value(i), kFields[i] == QLatin1String("CDate") ? FieldKind::DateTime
                                                                                         : FieldKind::Text);
            rows << texts.join(u'|');
        }
        return rows;
    }
    ExportOutcome exportTo(const QString& path, const SqlDialect::Condition& condition = {})
    {
        // Exports what a result view would show: Users under the given condition, ascending by
        // User, read through QueryTableReader with contactGrid's headings. The test then imports
        // from out.path, the path the outcome reports, not from the path it asked for.
        PagedQuery query(m_db->connectionName(), m_db->dialect());
        query.setSource(QStringLiteral("Users"));
        query.setCondition(condition);
        query.setOrder(QStringLiteral("User"), PagedQuery::Order::Ascending);
        EXPECT_TRUE(query.open()) << query.lastError().toStdString();
        QueryTableReader reader(query);
        return exportFile(reader, contactGrid(), path);
    }
    // Two columns of rows as a workbook (.xlsx) or as a text file of fields four blanks apart.
    static bool writeTwoColumns(const QString& path, const QVector<QVariantList>& rows)
    {
        // The extension alone picks the format. Only the first two values of each row are written,
        // so every row needs at least two entries.
        if (path.endsWith(QLatin1String(".xlsx")))
            return fixtures::writeWorkbook(path, rows);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (const QVariantList& r : rows)
            file.write((r[0].toString() + QStringLiteral("    ") + r[1].toString() + u'\n').toUtf8());
        return true;
    }
    ImportOutcome importFrom(const QString& path, const QString& key = QStringLiteral("User"))
    {
        // The default key "User" makes rows match stored contacts by name. The many-rows test
        // passes an empty key instead.
        TableImportTarget target(m_db->connectionName(), m_db->dialect(), QStringLiteral("Users"));
        EXPECT_TRUE(target.open()) << target.error().toStdString();
        return importFile(path, target, contactGrid(), key);
    }
    void fillContacts()
    {
        const QDateTime when(QDate(2024, 5, 1), QTime(8, 30, 15));
        // These values cover double and single quotes, '%', '_', a comma, full-width punctuation,
        // a long company name and a date. For 李四, Corp is an empty string and Addr is null, and
        // both must read back alike.
        addContact({s("张三"), s("北京\"某某\"有限公司"), s("海淀区 中关村 1号"), s("13800138000"), s("010-62345678"),
                    QString(), QVariant(), s("+86 10 1234"), s("0001234"), s("销售部"), s("O'Neil 经理"),
                    s("备注：有引号 ' 和 \"，还有 100% 的 _下划线_"), s("zs@example.com"), s("http://example.com/a?b=c&d"),
                    s("100080"), s("客户"), SqlDialect::dateText(when)});
        addContact({s("李四"), QString(), QVariant(), s("1"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    SqlDialect::dateText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)))});
        // Shorter lists leave the remaining fields null, CDate included.
        addContact({s("Smith, John"), s("Acme Ltd."), s("1 Main St."), s("555 0100")});
        addContact({s("王小明"), s("一家名字比十五个字符还要长得多的公司，带着全角标点。"), s("上海")});
    }

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;
};

TEST_F(SpreadsheetRoundTrip, EveryFieldComesBackFromWorkbookAndText)
{
    fillContacts();
    const QStringList before = contents();
    ASSERT_EQ(before.size(), 4);
    // Covers a workbook, a text file and a name with no extension. The table is emptied before
    // each import, so each format must add all four contacts back unchanged.
    for (const char* name : {"contacts.xlsx", "contacts.txt", "contacts"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        const ExportOutcome out = exportTo(path);
        ASSERT_TRUE(out.ok) << name << out.message.toStdString();
        EXPECT_EQ(out.rows, 4);
        exec("DELETE FROM " + q("Users"));
        const ImportOutcome in = importFrom(out.path);
        ASSERT_TRUE(in.ok) << name << in.message.toStdString();
        EXPECT_EQ(in.added, 4) << name;
        EXPECT_EQ(contents(), before) << name;
    }
}

TEST_F(SpreadsheetRoundTrip, ExportFollowsTheConditionAndOrderOfTheResult)
{
    fillContacts();
    const QString path = m_dir.filePath(QStringLiteral("some.txt"));
    // Tele1 LIKE '1%' matches 张三 (13800138000) and 李四 (1). It does not match Smith ("555 0100") or
    // 王小明, whose Tele1 is null. So two rows are exported, and those two are all that come back.
    SqlDialect::Condition condition{q("Tele1") + " LIKE :t", {{QStringLiteral(":t"), QStringLiteral("1%")}}};
    const ExportOutcome out = exportTo(path, condition);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.rows, 2);
    exec("DELETE FROM " + q("Users"));
    ASSERT_TRUE(importFrom(path).ok);
    const QStringList rows = contents();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(s("张三")));
    EXPECT_TRUE(rows[1].startsWith(s("李四")));
}

TEST_F(SpreadsheetRoundTrip, ImportUpdatesContactsByNameAndEmptyCellsKeepStoredValues)
{
    // Two stored contacts share the name 张三. The workbook starts with a title row (通讯录) above the
    // headings.
    addContact({s("张三"), s("旧公司"), s("旧地址"), s("111")});
    addContact({s("张三"), s("同名的第二位")});
    const QString path = m_dir.filePath(QStringLiteral("update.xlsx"));
    ASSERT_TRUE(fixtures::writeWorkbook(path, {{s("通讯录")},
                                               {s("姓名"), s("公司名称"), s("联系地址"), s("创建日期")},
                                               {s("张三"), s("新公司"), QVariant(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))},
                                               {s("赵六"), s("丁公司")}}));
    // One 张三 is updated: Corp and CDate are replaced, and its empty Addr cell keeps 旧地址 and Tele1
    // keeps 111. The other 张三 is left as it was, and 赵六 is added.
    const ImportOutcome in = importFrom(path);
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    EXPECT_EQ(in.updated, 1);
    EXPECT_EQ(in.added, 1);
    const QStringList rows = contents();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.contains(row({{"User", s("张三")}, {"Corp", s("同名的第二位")}})));
    EXPECT_TRUE(rows.contains(row({{"User", s("张三")}, {"Corp", s("新公司")}, {"Addr", s("旧地址")}, {"Tele1", "111"},
                                   {"CDate", "2024-01-02 03:04:05"}})))
        << rows.join("\n").toStdString();
    EXPECT_TRUE(rows.contains(row({{"User", s("赵六")}, {"Corp", s("丁公司")}})));
}

TEST_F(SpreadsheetRoundTrip, NamesThatComeAgainInOneFileUpdateTheSameContactInFileOrder)
{
    addContact({s("甲"), s("甲旧"), s("甲地址"), QVariant()});
    addContact({s("乙"), s("乙旧"), QVariant(), s("111")});
    addContact({s("丙"), s("丙旧")});
    const QString path = m_dir.filePath(QStringLiteral("again.xlsx"));
    ASSERT_TRUE(fixtures::writeWorkbook(path, {{s("姓名"), s("公司名称"), s("联系地址"), s("创建日期")},
                                               {s("甲"), s("甲新"), QVariant(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))},
                                               {s("乙"), QVariant(), s("乙地址")},
                                               {s("丁"), s("丁公司")},
                                               {s("丁"), QVariant(), s("丁地址")},
                                               {s("甲"), QVariant(), s("甲地址二")}}));
    // 甲 is updated twice, first to 甲新 with a date, then with Addr 甲地址二, and its empty Corp cell
    // keeps 甲新. 乙 keeps 乙旧 and 111 and gains 乙地址. 丁 is added by its first row and updated by its
    // second. That makes one addition and four updates (甲, 乙, 丁, 甲). 丙 is not in the file and
    // stays as it was.
    const ImportOutcome in = importFrom(path);
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    EXPECT_EQ(in.added, 1);
    EXPECT_EQ(in.updated, 4);
    const QStringList rows = contents();
    EXPECT_EQ(rows, QStringList({row({{"User", s("丁")}, {"Corp", s("丁公司")}, {"Addr", s("丁地址")}}),
                                 row({{"User", s("丙")}, {"Corp", s("丙旧")}}),
                                 row({{"User", s("乙")}, {"Corp", s("乙旧")}, {"Addr", s("乙地址")}, {"Tele1", "111"}}),
                                 row({{"User", s("甲")}, {"Corp", s("甲新")}, {"Addr", s("甲地址二")},
                                      {"CDate", "2024-01-02 03:04:05"}})}))
        << rows.join("\n").toStdString();
}

TEST_F(SpreadsheetRoundTrip, ABadCellStopsTheImportAndEarlierRowsAreStored)
{
    const QString path = m_dir.filePath(QStringLiteral("bad.xlsx"));
    QVector<QVariantList> rows{{s("姓名"), s("创建日期")}};
    // The names are zero-padded to five digits so they sort in the order they were written.
    for (int i = 0; i < kRowsPerCommit + 5; ++i)
        rows.append({QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')), s("2024-05-01")});
    // The headings are row 1 and the good rows are 2 to kRowsPerCommit+6, so the bad date is row
    // kRowsPerCommit+7; if kRowsPerCommit were 100, that would be row 107. The good rows past the
    // last full batch must be stored as well, and the row after the bad one must not be.
    rows.append({s("坏日期"), s("not a date")});
    rows.append({s("之后"), s("2024-05-01")});
    ASSERT_TRUE(fixtures::writeWorkbook(path, rows));
    const ImportOutcome in = importFrom(path);
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in.added, kRowsPerCommit + 5);
    EXPECT_EQ(contents().size(), kRowsPerCommit + 5);
    EXPECT_TRUE(in.message.contains(QString::number(kRowsPerCommit + 7))) << in.message.toStdString();
}

TEST_F(SpreadsheetRoundTrip, ARowTheDatabaseRefusesInTheMiddleOfABatchIsNamedAndTheRowsBeforeItStay)
{
    // The database itself refuses one name, as it would refuse any value it does not take.
    const QString refused = s("拒收");
    // SQLite refuses the name through a trigger and the other engines through a CHECK constraint.
    // Either way the wording holds "refuse", which the outcome's message must pass on.
    const QString refuse =
        m_db->dialect().engine() == SqlEngine::Sqlite
            ? "CREATE TRIGGER refuse_name BEFORE INSERT ON " + q("Users") + " WHEN NEW." + q("User") + " = '" + refused +
                  "' BEGIN SELECT RAISE(ABORT, 'this name is refused'); END"
            : "ALTER TABLE " + q("Users") + " ADD CONSTRAINT refuse_name CHECK (" + q("User") + " <> '" + refused + "')";
    QSqlQuery ddl(m_db->db());
    ASSERT_TRUE(ddl.exec(refuse)) << ddl.lastError().text().toStdString();
    // The refused row half-way through a batch.
    const int before = kRowsPerCommit / 2;
    // Example: if kRowsPerCommit were 100, before would be 50 and the refused name would sit in
    // file row 52.
    const qint64 refusedRow = before + 2;  // the headings are row 1
    for (const char* name : {"refused.xlsx", "refused.txt"}) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(QLatin1String(name));
        QVector<QVariantList> rows{{s("姓名"), s("公司名称")}};
        for (int i = 0; i < before; ++i)
            rows.append({QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')), s("公司")});
        rows.append({refused, s("公司")});
        rows.append({s("之后"), s("公司")});
        ASSERT_TRUE(writeTwoColumns(path, rows));
        const ImportOutcome in = importFrom(path);
        EXPECT_FALSE(in.ok);
        EXPECT_EQ(in.added, before);
        EXPECT_EQ(contents().size(), before);
        EXPECT_TRUE(in.message.contains(QString::number(refusedRow))) << in.message.toStdString();
        EXPECT_TRUE(in.message.contains(QLatin1String("refuse"))) << in.message.toStdString();
        // The table is emptied so the text file's import starts as the workbook's did.
        exec("DELETE FROM " + q("Users"));
    }
}

TEST_F(SpreadsheetRoundTrip, AnUpdateTheDatabaseRefusesInTheMiddleOfABatchIsNamedAndTheUpdatesBeforeItStay)
{
    const bool sqlite = m_db->dialect().engine() == SqlEngine::Sqlite;
    const QString refused = s("拒收");
    QSqlQuery ddl(m_db->db());
    // Refuses only updates that set Corp to 拒收. Inserts are left alone, so the 300 contacts below
    // can still be added.
    ASSERT_TRUE(ddl.exec(sqlite ? "CREATE TRIGGER refuse_corp BEFORE UPDATE ON " + q("Users") + " WHEN NEW." + q("Corp") +
                                      " = '" + refused + "' BEGIN SELECT RAISE(ABORT, 'this company is refused'); END"
                                : "ALTER TABLE " + q("Users") + " ADD CONSTRAINT refuse_corp CHECK (" + q("Corp") +
                                      " <> '" + refused + "')"))
        << ddl.lastError().text().toStdString();
    const int count = 300;
    for (int i = 0; i < count; ++i)
        addContact({QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), s("旧")});
    struct Refusal {
        const char* name;
        QString corp;
        const char* reason;  // as the database words it
    };
    QList<Refusal> refusals{{"refused by a rule", refused, "refuse"}};
    if (!sqlite)  // the server's columns hold at most 255 characters
        refusals.append({"too long", QString(300, u'长'), "too long"});
    // Data index 150 is file row 152 because of the 1-based heading row. The 150 updates before
    // it, c000 to c149, must stay, and c150 and c151 must keep 旧. Sorting by the zero-padded names
    // keeps stored[i] aligned with index i.
    const int middle = count / 2;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const QString path = m_dir.filePath(QStringLiteral("refused-update.xlsx"));
        // Removes the previous round's workbook so each refusal writes a fresh file.
        QFile::remove(path);
        QVector<QVariantList> rows{{s("姓名"), s("公司名称")}};
        for (int i = 0; i < count; ++i)
            rows.append({QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')),
                         i == middle ? QVariant(r.corp) : QVariant(QStringLiteral("新%1").arg(i))});
        ASSERT_TRUE(fixtures::writeWorkbook(path, rows));
        const ImportOutcome in = importFrom(path);
        EXPECT_FALSE(in.ok);
        EXPECT_EQ(in.updated, middle);
        EXPECT_TRUE(in.message.contains(QString::number(middle + 2))) << in.message.toStdString();
        EXPECT_TRUE(in.message.contains(QLatin1String(r.reason))) << in.message.toStdString();
        const QStringList stored = contents();
        ASSERT_EQ(stored.size(), count);
        EXPECT_EQ(stored[middle - 1], row({{"User", QStringLiteral("c%1").arg(middle - 1)}, {"Corp", s("新%1").arg(middle - 1)}}));
        EXPECT_EQ(stored[middle], row({{"User", QStringLiteral("c%1").arg(middle)}, {"Corp", s("旧")}}));
        EXPECT_EQ(stored[middle + 1], row({{"User", QStringLiteral("c%1").arg(middle + 1)}, {"Corp", s("旧")}}));
        // Puts every Corp back to 旧 so the next refusal starts from the same stored state.
        exec("UPDATE " + q("Users") + " SET " + q("Corp") + " = ?", {s("旧")});
    }
}

// A re-import mostly repeats what is stored: on the server those contacts are not written again, so
// that no row version, note or announcement is spent on them.
TEST_F(SpreadsheetRoundTrip, AKeyedImportOnTheServerLeavesContactsGivenAsTheyAreUnwritten)
{
    if (m_db->dialect().engine() != SqlEngine::Postgres)
        GTEST_SKIP() << "only the server's keyed import compares before writing";
    numbers::UserNumberStore store(m_db->connectionName(), m_db->dialect(), numbers::NumberReader());
    // Creates the note tables this test reads, including UserNumbersDue.
    ASSERT_TRUE(store.ensureSchema(nullptr));
    const QDateTime when(QDate(2024, 5, 1), QTime(8, 30, 15));
    QVariantList same{s("甲"), s("甲公司"), QVariant(), s("111")};
    // Pads 甲 with nulls up to CDate so every stored field equals what the file gives for it.
    while (same.size() < kFields.size() - 1)
        same << QVariant();
    same << SqlDialect::dateText(when);
    addContact(same);
    addContact({s("乙"), s("乙公司"), QVariant(), s("222")});
    addContact({s("丙"), QVariant(), QVariant(), s("333")});
    // Empties the notes left by the inserts, so only the import's writes are counted.
    exec("DELETE FROM " + q("UserNumbersDue"));
    const QString path = m_dir.filePath(QStringLiteral("again.xlsx"));
    ASSERT_TRUE(fixtures::writeWorkbook(path, {{s("姓名"), s("公司名称"), s("常用电话"), s("创建日期")},
                                               {s("甲"), s("甲公司"), s("111"), when},
                                               {s("乙"), s("乙新"), s("222")},
                                               {s("丙"), s("丙公司"), s("333")}}));
    const ImportOutcome in = importFrom(path);
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    // All three rows count as updated, yet only 丙 and 乙, whose Corp changes, may leave a note. 甲
    // matches its stored values exactly. ORDER BY 1 sorts the names, giving 丙 before 乙.
    EXPECT_EQ(in.updated, 3);
    QSqlQuery noted(m_db->db());
    ASSERT_TRUE(noted.exec("SELECT u." + q("User") + " FROM " + q("UserNumbersDue") + " d JOIN " + q("Users") +
                           " u ON u." + q("ID") + " = d." + q("UserID") + " ORDER BY 1"));
    QStringList written;
    while (noted.next())
        written << noted.value(0).toString();
    EXPECT_EQ(written, (QStringList{s("丙"), s("乙")}));
    EXPECT_EQ(contents(), (QStringList{row({{"User", s("丙")}, {"Corp", s("丙公司")}, {"Tele1", "333"}}),
                                       row({{"User", s("乙")}, {"Corp", s("乙新")}, {"Tele1", "222"}}),
                                       row({{"User", s("甲")}, {"Corp", s("甲公司")}, {"Tele1", "111"},
                                            {"CDate", "2024-05-01 08:30:15"}})}));
}

TEST_F(SpreadsheetRoundTrip, EveryImportedContactIsNotedForTheNumberAndPieceCatchUp)
{
    numbers::UserNumberStore store(m_db->connectionName(), m_db->dialect(), numbers::NumberReader());
    bool needsBuild = false;
    ASSERT_TRUE(store.ensureSchema(&needsBuild));
    const int count = 300;  // more than one statement's worth of rows
    for (const char* name : {"many.xlsx", "many.txt"}) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(QLatin1String(name));
        QVector<QVariantList> rows{{s("姓名"), s("常用电话")}};
        for (int i = 0; i < count; ++i)
            rows.append({QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("0755%1").arg(i + 1000)});
        ASSERT_TRUE(writeTwoColumns(path, rows));
        // With an empty key, no row is matched against a stored contact, and all 300 must be
        // added.
        const ImportOutcome in = importFrom(path, QString());
        ASSERT_TRUE(in.ok) << in.message.toStdString();
        EXPECT_EQ(in.added, count);
        for (const char* due : {"UserNumbersDue", "UserPartsDue"}) {
            QSqlQuery query(m_db->db());
            // Counts contacts whose ID is missing from the note table; zero means every imported
            // contact was noted.
            ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM " + q("Users") + " WHERE " + q("ID") + " NOT IN (SELECT " +
                                   q("UserID") + " FROM " + q(QLatin1String(due)) + ")"));
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toInt(), 0) << due;
        }
        // The stored values are the file's: a number read back finds its contact.
        QSqlQuery query(m_db->db());
        // Row n0299 was written with "0755" followed by 299+1000, giving 07551299, so this finds
        // that contact only if the number was stored as the file's text.
        ASSERT_TRUE(query.exec("SELECT " + q("User") + " FROM " + q("Users") + " WHERE " + q("Tele1") + " = '07551299'"));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("n0299"));
        // Clears contacts and both note tables so the text file's round is checked from an empty
        // start.
        exec("DELETE FROM " + q("Users"));
        exec("DELETE FROM " + q("UserNumbersDue"));
        exec("DELETE FROM " + q("UserPartsDue"));
    }
}

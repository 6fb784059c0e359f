// SPDX-License-Identifier: GPL-3.0-or-later
// The live link against a real LibreOffice started by the test (headless), and the contact book's
// spreadsheet commands when LibreOffice is missing.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "fixtures.h"
#include "memorytable.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/spreadsheetlink.h"
#include "ringdesk/features/spreadsheet/sqltable.h"
#include "ringdesk/features/spreadsheet/tableimporttarget.h"
#include "ringdesk/features/spreadsheet/ui/sheetlinkcommands.h"
#include "ringdesk/features/spreadsheet/ziparchive.h"
#include "testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <signal.h>

#include <gtest/gtest.h>

using namespace sheets;

namespace {

// Tests SpreadsheetLink, the live link to a headless LibreOffice that the link starts itself. It
// also tests xls import and xlsx export, both checked through LibreOffice's own conversion, and
// the contact book's link commands, both with no office installed and with a hook that records
// commands. Tests that need the office call officeInstalled first and are skipped without it.
// SheetLinkTest gives each test a fresh SQLite database with the schema in place. Data goes into
// Users, is sent to the sheet with writeTitle and writeAll, comes back through readAll, and is
// compared through contents(). BreakingTable and numberedRows feed the write tests rows that can
// fail part way through.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The link tests need both soffice on the PATH and an executable /usr/bin/python3; if either is
// absent they are skipped.
bool officeInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable();
}

class SheetLinkTest : public ::testing::Test {
protected:
    // Each test gets its own SQLite database with the application's tables created, and it stops
    // at once if either step fails.
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(SqlEngine::Sqlite);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        QSqlDatabase db = m_db->db();
        QString error;
        ASSERT_TRUE(schema::ensure(db, m_db->dialect(), &error)) << error.toStdString();
    }
    // Quotes a table or column name in the database's dialect, so the statements stay valid for
    // the engine under test.
    QString q(const char* name) const { return m_db->dialect().quote(QLatin1String(name)); }
    // Binds the values by position, in order. A failed prepare or execute fails the test with the
    // driver's error text.
    void exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(m_db->db());
        ASSERT_TRUE(query.prepare(statement)) << query.lastError().text().toStdString();
        for (const QVariant& v : values)
            query.addBindValue(v);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    // Takes a snapshot of the five compared columns as one 'a|b|c|d|e' string per contact, ordered
    // by User, with CDate formatted as date and time. A null value and an empty one both become
    // empty text, so two snapshots compare text, not nullness.
    QStringList contents()
    {
        QSqlQuery query(m_db->db());
        EXPECT_TRUE(query.exec("SELECT " + q("User") + ", " + q("Corp") + ", " + q("Tele1") + ", " + q("Rema") + ", " +
                               q("CDate") + " FROM " + q("Users") + " ORDER BY " + q("User")));
        QStringList rows;
        while (query.next()) {
            QStringList texts;
            for (int i = 0; i < 5; ++i)
                texts << valueText(query.value(i), i == 4 ? FieldKind::DateTime : FieldKind::Text);
            rows << texts.join(u'|');
        }
        return rows;
    }
    std::unique_ptr<TestDatabase> m_db;
};

}  // namespace

TEST_F(SheetLinkTest, WritesTheContactsIntoCalcAndReadsThemBack)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) or /usr/bin/python3 is not installed; scripts/setup installs them";
    const QString insert = "INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Corp") + ", " + q("Tele1") +
                           ", " + q("Rema") + ", " + q("CDate") + ") VALUES (?, ?, ?, ?, ?)";
    // Double quotes, an apostrophe and non-Latin text test quoting on the way into the sheet and
    // back. The second contact leaves three fields null.
    exec(insert, {s("张三"), s("北京\"某某\"公司"), s("01062345678"), s("O'Neil 的备注"), s("2024-05-01 08:30:15")});
    exec(insert, {s("李四"), QVariant(), s("13800138000"), QVariant(), QVariant()});
    exec(insert, {s("Smith"), s("Acme"), s("555 0100"), s("x"), s("1999-12-31 23:59:59")});
    const QStringList before = contents();

    // A paged query over Users, wrapped as a table reader, is the source of the rows and of the
    // field list that both writing and reading use.
    PagedQuery rows(m_db->connectionName(), m_db->dialect());
    rows.setSource(QStringLiteral("Users"));
    ASSERT_TRUE(rows.open());
    QueryTableReader reader(rows);
    // Only User and Corp get grid titles, so the other columns keep their field names as titles.
    const Grid grid{{QStringLiteral("User"), s("姓名")}, {QStringLiteral("Corp"), s("公司名称")}};

    SpreadsheetLink link({QString(), QString(), true});
    ASSERT_TRUE(link.start(s("通讯录"))) << link.error().toStdString();
    // As the checks below show, row 1 holds the title, row 2 the column titles, and the records
    // start at row 3.
    ASSERT_TRUE(link.writeTitle(s("通讯录"), reader.fields(), grid, 1)) << link.error().toStdString();
    ASSERT_EQ(link.writeAll(reader, 1), SheetWrite::Written) << link.error().toStdString();

    // inspect returns a cell's properties as JSON, and the title cell must carry the link's title
    // colour and size.
    const QJsonObject a1 = link.inspect(1, 1);
    EXPECT_EQ(a1.value("string").toString(), s("通讯录"));
    EXPECT_EQ(a1.value("color").toInt(), SpreadsheetLink::kTitleColor);
    EXPECT_EQ(a1.value("height").toDouble(), SpreadsheetLink::kTitleSize);
    EXPECT_EQ(a1.value("vert").toInt(), 2);
    EXPECT_EQ(link.inspect(2, 1).value("string").toString(), s("姓名"));  // the grid title of User
    EXPECT_EQ(link.inspect(2, 3).value("string").toString(), QStringLiteral("Addr"));  // no grid column: the name
    EXPECT_EQ(link.inspect(3, 1).value("format").toString(), QStringLiteral("@"));
    // Fields from the second on: Tele1 is column 11 and CDate column 17 of the schema's order.
    ASSERT_EQ(reader.fields()[11].name, QStringLiteral("Tele1"));
    // Tele1 reaches the sheet as the text 01062345678, with its leading zero kept.
    EXPECT_EQ(link.inspect(3, 11).value("string").toString(), QStringLiteral("01062345678"));
    ASSERT_EQ(reader.fields()[17].name, QStringLiteral("CDate"));
    const QJsonObject cdate = link.inspect(3, 17);
    // The creation time is stored as the serial 45413.35434 with a date-time format. This is the
    // same value that sheetcell_test checks as 2024-05-01 08:30:15.
    EXPECT_NEAR(cdate.value("value").toDouble(), 45413.35434, 1e-5);
    EXPECT_EQ(cdate.value("format").toString(), QStringLiteral("YYYY-MM-DD HH:MM:SS"));

    // Back into an empty table: every row from row 3 until column 1 is empty.
    exec("DELETE FROM " + q("Users"));
    // The import target writes into Users through the same connection and dialect.
    TableImportTarget target(m_db->connectionName(), m_db->dialect(), QStringLiteral("Users"));
    ASSERT_TRUE(target.open());
    const ImportOutcome in = link.readAll(target, reader.fields(), 1);
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    // All 3 contacts come back as new rows and match, field by field, the snapshot taken before
    // the write.
    EXPECT_EQ(in.added, 3);
    EXPECT_EQ(contents(), before);

    // The helper's process id is taken before close so that the process can be checked afterwards.
    const qint64 helper = link.helperPid();
    ASSERT_GT(helper, 0);
    link.close();
    EXPECT_FALSE(link.isOpen());
    // Signal 0 only checks that the process exists, so a non-zero result means it has gone.
    EXPECT_NE(::kill(pid_t(helper), 0), 0);  // the helper (and the office program it waited for) ended
}

TEST_F(SheetLinkTest, ReadingTheSheetReportsProgressAndACancelKeepsOnlyWholeRecords)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) or /usr/bin/python3 is not installed; scripts/setup installs them";
    constexpr int kContacts = 1800;
    QSqlDatabase db = m_db->db();
    // A single transaction around the 1800 inserts means the setup makes just one commit.
    db.transaction();
    // Names run from c00000 to c01799, padded to five digits so that ordering by User gives
    // numeric order. Telephones keep a leading zero, and the minutes cycle through i % 60.
    for (int i = 0; i < kContacts; ++i)
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Corp") + ", " + q("Tele1") + ", " + q("Rema") +
                 ", " + q("CDate") + ") VALUES (?, ?, ?, ?, ?)",
             {QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')), s("公司 %1").arg(i),
              QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("note %1").arg(i),
              QStringLiteral("2024-05-01 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
    ASSERT_TRUE(db.commit());
    const QStringList all = contents();

    PagedQuery rows(m_db->connectionName(), m_db->dialect());
    rows.setSource(QStringLiteral("Users"));
    ASSERT_TRUE(rows.open());
    QueryTableReader reader(rows);
    SpreadsheetLink link({QString(), QString(), true});
    ASSERT_TRUE(link.start(s("通讯录"))) << link.error().toStdString();
    ASSERT_TRUE(link.writeTitle(s("通讯录"), reader.fields(), {}, 1)) << link.error().toStdString();
    ASSERT_EQ(link.writeAll(reader, 1), SheetWrite::Written) << link.error().toStdString();
    // Users is emptied so that the reads below can only add the sheet's rows.
    exec("DELETE FROM " + q("Users"));

    // Cancelled at the first report: the records read until then are stored whole, nothing after them.
    QList<QPair<qint64, qint64>> reports;
    {
        TableImportTarget target(m_db->connectionName(), m_db->dialect(), QStringLiteral("Users"));
        ASSERT_TRUE(target.open());
        // Returning false from the first report cancels the read.
        const ImportOutcome out = link.readAll(target, reader.fields(), 1, [&reports](qint64 done, qint64 total) {
            reports.append({done, total});
            return false;
        });
        EXPECT_TRUE(out.cancelled);
        EXPECT_FALSE(out.ok);
        // Exactly one report arrives. Its done count lies strictly between 0 and 1800, and its
        // total is the whole sheet of 1800.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_GT(reports[0].first, 0);
        EXPECT_LT(reports[0].first, kContacts);
        EXPECT_EQ(reports[0].second, kContacts);
        // The added count equals the reported done count: every record up to the report is stored,
        // and none after it.
        EXPECT_EQ(out.added, reports[0].first);
    }
    const QStringList kept = contents();
    ASSERT_EQ(kept.size(), reports[0].first);
    EXPECT_EQ(kept, all.mid(0, kept.size()));  // the sheet's first rows, every field of them

    // Not cancelled: reports go up to the whole sheet and every row arrives.
    exec("DELETE FROM " + q("Users"));
    reports.clear();
    // A fresh target for the second read, created after the first target's block has ended.
    TableImportTarget target(m_db->connectionName(), m_db->dialect(), QStringLiteral("Users"));
    ASSERT_TRUE(target.open());
    const ImportOutcome out = link.readAll(target, reader.fields(), 1, [&reports](qint64 done, qint64 total) {
        reports.append({done, total});
        return true;
    });
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.added, kContacts);
    // There must be more than one report, and each one must have a larger done count than the one
    // before.
    EXPECT_GT(reports.size(), 1);
    for (int i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(contents(), all);
}

namespace {

// A result whose reading breaks after some records, as a lost database connection does.
class BreakingTable : public fixtures::VectorTable {
public:
    // breakAt is the number of records that next() hands out before it fails.
    BreakingTable(QVector<Field> fields, QVector<QVector<QVariant>> rows, int breakAt)
        : VectorTable(std::move(fields), std::move(rows)), m_breakAt(breakAt)
    {
    }
    // Rewinding restarts the count, so a rewound table breaks again at the same record.
    bool rewind() override
    {
        m_read = 0;
        return VectorTable::rewind();
    }
    // m_read counts every call, the failing one included, so after a break it exceeds m_breakAt.
    // With breakAt 1100, call 1101 sees 1100 < 1100 as false and leaves m_read at 1101.
    bool next(QVector<QVariant>& values) override { return m_read++ < m_breakAt && VectorTable::next(values); }
    // Reports the lost connection only after a call has gone past the break; before that the error
    // is empty.
    QString error() const override { return m_read > m_breakAt ? QStringLiteral("connection lost") : QString(); }

private:
    int m_breakAt;
    int m_read = 0;
};

// Each row has three values that match ID, User and Rema: the index, the stem followed by the
// index, and 'note <index>'.
QVector<QVector<QVariant>> numberedRows(const QString& stem, int count)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({i, stem + QString::number(i), QStringLiteral("note %1").arg(i)});
    return rows;
}

}  // namespace

TEST_F(SheetLinkTest, WritingTheSheetReportsProgressAndAnAbandonedWritePutsTheSheetBack)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) or /usr/bin/python3 is not installed; scripts/setup installs them";
    // ID has the kind Other, and its column does not appear in the sheet: User lands in column 1
    // and Rema in column 2.
    const QVector<Field> fields{{QStringLiteral("ID"), FieldKind::Other},
                                {QStringLiteral("User"), FieldKind::Text},
                                {QStringLiteral("Rema"), FieldKind::Text}};
    constexpr int kMany = 1300;
    SpreadsheetLink link({QString(), QString(), true});
    ASSERT_TRUE(link.start(s("通讯录"))) << link.error().toStdString();
    ASSERT_TRUE(link.writeTitle(s("通讯录"), fields, {}, 1)) << link.error().toStdString();
    // Three earlier records at rows 3 to 5, which every abandoned write must leave as they were.
    fixtures::VectorTable earlier(fields, numberedRows(s("旧"), 3));
    ASSERT_EQ(link.writeAll(earlier, 1), SheetWrite::Written) << link.error().toStdString();
    auto cellText = [&link](int row, int column) { return link.inspect(row, column).value("string").toString(); };
    // What the sheet shows before each abandoned write, rows 3 to the last the big write reaches.
    auto expectEarlierSheet = [&]() {
        EXPECT_EQ(cellText(1, 1), s("通讯录"));
        EXPECT_EQ(link.inspect(1, 1).value("color").toInt(), SpreadsheetLink::kTitleColor);
        EXPECT_EQ(cellText(2, 1), QStringLiteral("User"));
        EXPECT_EQ(cellText(3, 1), s("旧0"));
        EXPECT_EQ(cellText(5, 2), QStringLiteral("note 2"));
        // Row 502 is the last row of the first 500-record block (rows 3 to 502) and row 503 the
        // first of the second. Row 1302 is the last row that 1300 records would fill.
        for (int row : {6, 502, 503, kMany + 2})
            EXPECT_EQ(cellText(row, 1), QString()) << row;
        EXPECT_EQ(link.inspect(1, 1).value("sheets").toInt(), 1);  // no copy left behind
    };

    struct Case {
        const char* what;
        int breakAt;  // records read before the result breaks; -1: it does not
        bool cancel;
        SheetWrite expected;
    };
    // Both ways of abandoning a write: the callback refusing at the first report, and the source
    // failing at record 1100, after two 500-record blocks.
    const Case cases[] = {
        {"cancelled at the first report", -1, true, SheetWrite::Cancelled},
        {"the result breaks after some blocks", 1100, false, SheetWrite::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // When no break is asked for, breakAt is the row count, so every record is available.
        BreakingTable many(fields, numberedRows(QStringLiteral("n"), kMany), c.breakAt < 0 ? kMany : c.breakAt);
        QList<QPair<qint64, qint64>> reports;
        const SheetWrite result = link.writeAll(many, 1, [&](qint64 done, qint64 total) {
            reports.append({done, total});
            return !c.cancel;
        });
        EXPECT_EQ(result, c.expected);
        ASSERT_FALSE(reports.isEmpty());
        // In both cases the first report comes after 500 records, out of 1300.
        EXPECT_EQ(reports[0], qMakePair(qint64(500), qint64(kMany)));
        if (c.expected == SheetWrite::Failed) {
            // A failed write takes its error text from the source table's error().
            EXPECT_EQ(link.error(), QStringLiteral("connection lost"));
        }
        // However the write ends, the sheet shows the earlier three records and nothing more.
        expectEarlierSheet();
    }

    // Written whole: every record, reports rising to the last block.
    fixtures::VectorTable many(fields, numberedRows(QStringLiteral("n"), kMany));
    QList<qint64> done;
    ASSERT_EQ(link.writeAll(many, 1,
                            [&done](qint64 d, qint64) {
                                done.append(d);
                                return true;
                            }),
              SheetWrite::Written)
        << link.error().toStdString();
    // 1300 records make blocks of 500, 500 and 300, and reports come after the first two only.
    EXPECT_EQ(done, (QList<qint64>{500, 1000}));
    EXPECT_EQ(cellText(3, 1), QStringLiteral("n0"));
    // The last record, note 1299, lands on row 1302, below the two title rows.
    EXPECT_EQ(cellText(kMany + 2, 2), QStringLiteral("note %1").arg(kMany - 1));
    EXPECT_EQ(link.inspect(1, 1).value("sheets").toInt(), 1);
}

TEST_F(SheetLinkTest, WithoutLibreOfficeOnlyTheMessageAppears)
{
    // The test's own connection is closed and the settings are written out, so that the TdmTele
    // constructed below can connect through them.
    m_db->closeMain();
    m_db->writeIniSettings();
    QStringList messages;
    // Every message box text is recorded and answered OK.
    SetMessagePresenter([&messages](const QString&, const QString& text, int) {
        messages << text;
        return int(IDOK);
    });
    {
        TdmTele dm;
        ASSERT_TRUE(dm.connected());
        // The commands are shared so that the hook lambda keeps them alive for as long as the
        // window can call it. The soffice path leads nowhere.
        auto commands = std::make_shared<SheetLinkCommands>(dm, LinkOptions{QStringLiteral("/nonexistent/soffice")});
        ContactBookHooks hooks;
        // Whatever command the window asks for, this hook runs Start.
        hooks.spreadsheetLink = [commands](QWidget* owner, ContactBookHooks::SheetCommand, QAbstractItemModel* model,
                                           QTableView* grid) {
            return commands->run(owner, SheetLinkCommand::Start, model, grid);
        };
        TfrmUserSetup window(dm, hooks);
        // Before a link exists, Start is enabled and Write is not.
        ASSERT_TRUE(window.action(QStringLiteral("miStartExcel"))->isEnabled());
        EXPECT_FALSE(window.action(QStringLiteral("miWriteExcel"))->isEnabled());
        window.action(QStringLiteral("miStartExcel"))->trigger();
        // Starting shows only the not-installed message, and the window's actions stay as they
        // were.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Excel Not Install!")});
        EXPECT_TRUE(window.action(QStringLiteral("miStartExcel"))->isEnabled());
        for (const char* name : {"miWriteExcel", "miSaveExcel", "miOverwriteExcel", "miCloseExcel"})
            EXPECT_FALSE(window.action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_FALSE(commands->link().isOpen());
    }
    // The presenter captures the local messages list, so it is reset before that list goes out of
    // scope.
    SetMessagePresenter({});
}

TEST(LegacyWorkbook, AnXlsFileMadeByLibreOfficeIsImported)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/setup installs it";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("legacy.xlsx"));
    // A workbook with a title row, a row of column titles and two records. The first telephone is
    // a number, and the second record has no date.
    ASSERT_TRUE(fixtures::writeWorkbook(source, {{s("通讯录")},
                                                 {s("姓名"), s("常用电话"), s("创建日期")},
                                                 {s("张三"), 13800138000.0, QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15))},
                                                 {s("李四"), s("010-1")}}));
    QProcess convert;
    // Gives the headless conversion its own office profile inside the temporary folder.
    convert.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                   QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), source});
    // Allows up to two minutes for the conversion to finish.
    ASSERT_TRUE(convert.waitForFinished(120000));
    const QString path = dir.filePath(QStringLiteral("legacy.xls"));
    ASSERT_TRUE(QFileInfo::exists(path)) << convert.readAllStandardError().toStdString();

    // An in-memory target with three fields. CDate is declared as a date-time, so the cell's date
    // comes back as a QDateTime.
    fixtures::MemoryTarget target({{QStringLiteral("User")}, {QStringLiteral("Tele1")},
                                   {QStringLiteral("CDate"), FieldKind::DateTime}});
    const Grid grid{{QStringLiteral("User"), s("姓名")}, {QStringLiteral("Tele1"), s("常用电话")},
                    {QStringLiteral("CDate"), s("创建日期")}};
    // The grid maps the sheet's column titles to fields, and User is the key field.
    const ImportOutcome out = importFile(path, target, grid, QStringLiteral("User"));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(target.records.size(), 2);
    EXPECT_EQ(target.records[0].value(QStringLiteral("User")).toString(), s("张三"));
    // The numeric telephone cell arrives as text with all 11 digits.
    EXPECT_EQ(target.records[0].value(QStringLiteral("Tele1")).toString(), QStringLiteral("13800138000"));
    EXPECT_EQ(target.records[0].value(QStringLiteral("CDate")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)));
    EXPECT_EQ(target.records[1].value(QStringLiteral("Tele1")).toString(), QStringLiteral("010-1"));
}

TEST(ExportedWorkbook, LibreOfficeReadsTheCellsAsTheyWereWritten)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/setup installs it";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.xlsx"));
    const QVector<Field> fields{{QStringLiteral("ID"), FieldKind::Other},
                                {QStringLiteral("User")},
                                {QStringLiteral("Tele1")},
                                {QStringLiteral("CDate"), FieldKind::DateTime},
                                {QStringLiteral("Rema")}};
    // ID holds a whole and a fractional number, and Tele1 a leading zero. CDate holds a date given
    // as text. Rema holds leading and trailing spaces, XML-special characters and, in the second
    // row, a line break.
    fixtures::VectorTable table(fields, {{7, s("张三"), QStringLiteral("01062345678"),
                                          QStringLiteral("2024-05-01 08:30:15"), s(" O'Neil & <Co> ")},
                                         {8.5, s("李四"), QVariant(), QVariant(), s("第一行\n第二行")}});
    // Only User gets a grid title; the other columns keep their field names.
    const ExportOutcome out = exportWorkbook(table, {{QStringLiteral("User"), s("姓名")}}, path);
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    // Cells as shown, text cells quoted: numbers, the telephone number as text with its leading zero,
    // and the date as a number in its date format (as text it would be quoted).
    QProcess convert;
    convert.start(QStandardPaths::findExecutable(QStringLiteral("soffice")),
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                   QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                   QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(convert.waitForFinished(120000));
    QFile csv(dir.filePath(QStringLiteral("contacts.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
    // Unlike the live link, the exported workbook starts directly with the column titles, with no
    // title row, and it includes the ID column.
    EXPECT_EQ(csv.readAll().toStdString(), "\"ID\",\"姓名\",\"Tele1\",\"CDate\",\"Rema\"\n"
                                           "7,\"张三\",\"01062345678\",2024-05-01 08:30:15,\" O'Neil & <Co> \"\n"
                                           "8.5,\"李四\",,,\"第一行\n第二行\"\n");

    // The sheet keeps the name a workbook's first sheet gets.
    ZipArchive zip;
    ASSERT_TRUE(zip.open(path));
    QByteArray workbook;
    // xl/workbook.xml is read with a cap of 1 << 20 bytes, that is 1 MiB.
    ASSERT_TRUE(zip.read(QStringLiteral("xl/workbook.xml"), 1 << 20, workbook));
    EXPECT_TRUE(workbook.contains("<sheet name=\"Sheet1\"")) << workbook.toStdString();
}

TEST_F(SheetLinkTest, ContactBookCommandsFollowTheLinkAndOverwriteAsksFirst)
{
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)", {s("张三")});
    m_db->closeMain();
    m_db->writeIniSettings();
    QStringList messages;
    std::deque<int> answers;
    // Answers are taken from the queue in order, and OK is given once the queue is empty.
    SetMessagePresenter([&](const QString&, const QString& text, int) {
        messages << text;
        const int a = answers.empty() ? int(IDOK) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    });
    {
        TdmTele dm;
        ASSERT_TRUE(dm.connected());
        QList<ContactBookHooks::SheetCommand> commands;
        ContactBookHooks hooks;
        // Records each command and reports success for every command but SheetClose. The window
        // enables its actions from that result.
        hooks.spreadsheetLink = [&commands](QWidget*, ContactBookHooks::SheetCommand c, QAbstractItemModel*,
                                            QTableView*) {
            commands << c;
            return c != ContactBookHooks::SheetClose;
        };
        TfrmUserSetup window(dm, hooks);
        auto enabled = [&window](const char* name) { return window.action(QLatin1String(name))->isEnabled(); };
        // After a successful start, Start is disabled and the four commands that need a link are
        // enabled.
        window.action(QStringLiteral("miStartExcel"))->trigger();
        EXPECT_FALSE(enabled("miStartExcel"));
        for (const char* name : {"miWriteExcel", "miSaveExcel", "miOverwriteExcel", "miCloseExcel"})
            EXPECT_TRUE(enabled(name)) << name;

        // "No" to the question: nothing happens.
        answers = {IDNO};
        window.action(QStringLiteral("miOverwriteExcel"))->trigger();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(s("覆盖"))) << messages[0].toStdString();
        // The only command recorded is still the Start from before.
        EXPECT_EQ(commands, (QList<ContactBookHooks::SheetCommand>{ContactBookHooks::SheetStart}));

        // "Yes", then both questions of the delete-all: the rows go and the sheet is appended.
        messages.clear();
        // Three answers for the three boxes: the overwrite question and the two of the delete-all.
        answers = {IDYES, IDYES, IDOK};
        window.action(QStringLiteral("miOverwriteExcel"))->trigger();
        EXPECT_EQ(messages.size(), 3);
        EXPECT_EQ(commands.last(), ContactBookHooks::SheetAppend);
        // The contact book is empty after the delete-all.
        EXPECT_EQ(window.book().rows().count(), 0);

        // Refusing the delete-all still appends the sheet.
        messages.clear();
        // The second answer refuses the delete-all, and the append still follows.
        answers = {IDYES, IDNO};
        const int before = int(commands.size());
        window.action(QStringLiteral("miOverwriteExcel"))->trigger();
        EXPECT_EQ(commands.size(), before + 1);
        EXPECT_EQ(commands.last(), ContactBookHooks::SheetAppend);

        // Close gets failure back from the hook, after which Start is enabled again and Close is
        // disabled.
        window.action(QStringLiteral("miCloseExcel"))->trigger();
        EXPECT_TRUE(enabled("miStartExcel"));
        EXPECT_FALSE(enabled("miCloseExcel"));
    }
    SetMessagePresenter({});
}

TEST(SpreadsheetLinkStart, AMissingOrWindowlessOfficeCountsAsNotInstalled)
{
    QTemporaryDir dir;
    const QString windowless = dir.filePath(QStringLiteral("soffice"));
    QFile fake(windowless);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // A program that does nothing but exit with status 1.
    fake.write("#!/bin/sh\nexit 1\n");
    fake.close();
    // Only the owner may read, write and run it.
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A path to nothing and a program that fails both count as not installed, and neither leaves a
    // helper process behind.
    for (const QString& soffice : {QStringLiteral("/nonexistent/soffice"), windowless}) {
        SpreadsheetLink link({soffice});
        EXPECT_FALSE(link.start(s("通讯录"))) << soffice.toStdString();
        EXPECT_TRUE(link.notInstalled()) << soffice.toStdString();
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(link.helperPid(), 0);
    }
}

TEST_F(SheetLinkTest, WhenTheOfficeProgramGoesAwayTheLinkCloses)
{
    if (!officeInstalled())
        GTEST_SKIP() << "LibreOffice (soffice) or /usr/bin/python3 is not installed; scripts/setup installs them";
    PagedQuery rows(m_db->connectionName(), m_db->dialect());
    rows.setSource(QStringLiteral("Users"));
    ASSERT_TRUE(rows.open());
    QueryTableReader reader(rows);
    SpreadsheetLink link({QString(), QString(), true});
    ASSERT_TRUE(link.start(s("通讯录"))) << link.error().toStdString();
    const qint64 helper = link.helperPid();

    // The office processes this link started carry its pipe name, which holds our process id.
    const QByteArray mark = "ringdesk-calc-" + QByteArray::number(QCoreApplication::applicationPid()) + "-";
    int killed = 0;
    // Scans the /proc directory for processes whose command line carries the mark.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The helper is spared so that the test can see it end by itself once its office program
        // is gone.
        if (isPid && pid != int(helper) && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(mark))
            killed += ::kill(pid, SIGKILL) == 0;
    }
    ASSERT_GT(killed, 0);
    // The next call to the sheet fails, and the link closes.
    EXPECT_FALSE(link.writeTitle(s("通讯录"), reader.fields(), {}, 1));
    EXPECT_FALSE(link.isOpen()) << link.error().toStdString();
    // The helper has ended too.
    EXPECT_NE(::kill(pid_t(helper), 0), 0);
}

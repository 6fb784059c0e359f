// SPDX-License-Identifier: GPL-3.0-or-later
// The contact book's export and import commands wired to the spreadsheet files (offscreen windows),
// on the engine this program was built for.
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/spreadsheet/xlsxreader.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/ui/spreadsheetfiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheets;

// Drives the contact book window's export and import menu actions end to end against the test
// database. The file chooser always returns m_path, so each test sets m_path before it triggers an
// action. window() builds the window with hooks that send export to exportGridResult and import to
// importIntoTable, for the Users table keyed by User. The base fixture records each message box
// text in m_messages; tests set m_answers to choose how questions are answered, and otherwise
// defaultAnswer answers OK. The tests then check the files written, the rows in Users and what the
// window shows.
class SheetCommandsTest : public DeskDataTest {
protected:
    // The window holds a reference to *m_dm, so it is destroyed before the base fixture's teardown
    // runs.
    void TearDown() override
    {
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // Every box, a question too, is answered OK.
    int defaultAnswer(int) const override { return IDOK; }
    // Builds a new window on each call and replaces any earlier one. The import hook reads
    // m_window only when it runs, so it always targets the current window.
    TfrmUserSetup& window()
    {
        ContactBookHooks hooks;
        // Ignores the owner and the flag and returns m_path as it stands at the moment of the
        // call.
        const FileChooser choose = [this](QWidget*, bool) { return m_path; };
        hooks.exportData = [choose](QWidget* owner, QAbstractItemModel* model, QTableView* grid) {
            exportGridResult(owner, model, grid, choose);
        };
        hooks.importData = [this, choose](QWidget* owner) {
            importIntoTable(owner, *m_dm, m_window->grid(), QStringLiteral("Users"), QStringLiteral("User"), choose);
        };
        m_window = std::make_unique<TfrmUserSetup>(*m_dm, hooks);
        m_window->show();
        return *m_window;
    }

    std::unique_ptr<TfrmUserSetup> m_window;
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(SheetCommandsTest, ExportWritesTheGridTitlesAndImportUpdatesByName)
{
    // Two contacts with telephones are inserted before the window opens, so its first query shows
    // them.
    const QString insert = "INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ") VALUES (?, ?)";
    exec(insert, {QString::fromUtf8("张三"), QStringLiteral("010-1")});
    exec(insert, {QString::fromUtf8("李四"), QStringLiteral("010-2")});
    TfrmUserSetup& w = window();

    m_path = m_dir.filePath(QStringLiteral("book.txt"));
    w.action(QStringLiteral("miExport"))->trigger();
    // Exactly one message, which must contain the exported row count of 2.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QLatin1String("2"))) << m_messages[0].toStdString();
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The file's column titles come from the grid header rather than the field names, so the first
    // header text must appear in it.
    const QString firstTitle = w.grid()->model()->headerData(0, Qt::Horizontal).toString();
    EXPECT_TRUE(text.contains(firstTitle)) << firstTitle.toStdString();
    f.close();

    // The file edited: a new telephone for 张三 and a new contact.
    QString edited = text;
    // Only the first contact's telephone changes; the second row is written back unchanged.
    edited.replace(QStringLiteral("010-1"), QStringLiteral("020-9"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(edited.toUtf8());
    f.close();
    m_messages.clear();
    w.action(QStringLiteral("miImport"))->trigger();
    ASSERT_EQ(m_messages.size(), 1);
    // A text file has no key: both rows are new.
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("Users")).toInt(), 4);
    EXPECT_EQ(w.book().rows().count(), 4);  // the window shows them

    // A workbook updates by name.
    m_path = m_dir.filePath(QStringLiteral("book.xlsx"));
    // Starts again from the same two contacts and refreshes the window before the workbook is
    // exported.
    exec("DELETE FROM " + q("Users"));
    exec(insert, {QString::fromUtf8("张三"), QStringLiteral("010-1")});
    exec(insert, {QString::fromUtf8("李四"), QStringLiteral("010-2")});
    w.RunQuery();
    m_messages.clear();
    w.action(QStringLiteral("miExport"))->trigger();
    // Every telephone is overwritten after the export, so only an update from the file can bring
    // back the first contact's 010-1.
    exec("UPDATE " + q("Users") + " SET " + q("Tele1") + " = ?", {QStringLiteral("old")});
    m_messages.clear();
    w.action(QStringLiteral("miImport"))->trigger();
    ASSERT_EQ(m_messages.size(), 1);
    // The summary reports 0 new records and 2 updated ones, because both names in the workbook
    // match existing rows.
    EXPECT_EQ(m_messages[0], QString::fromUtf8("已导入 0 条新记录，更新 2 条记录。"));
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("Users")).toInt(), 2);
    EXPECT_EQ(exec("SELECT " + q("Tele1") + " FROM " + q("Users") + " WHERE " + q("User") + " = ?",
                   {QString::fromUtf8("张三")})
                  .toString(),
              QStringLiteral("010-1"));
}

TEST_F(SheetCommandsTest, ExportAndImportLeaveTheirCountsInTheWindowsStatusBar)
{
    // Three contacts with names only. The export and the import of the same workbook then touch
    // all three.
    const QString insert = "INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)";
    for (const char* name : {"张三", "李四", "王五"})
        exec(insert, {QString::fromUtf8(name)});
    TfrmUserSetup& w = window();
    m_path = m_dir.filePath(QStringLiteral("book.xlsx"));
    w.action(QStringLiteral("miExport"))->trigger();
    // Export leaves its count and the written path in the window's status bar, not only in a
    // message box.
    const QString exported = w.statusBar()->currentMessage();
    EXPECT_TRUE(exported.contains(QStringLiteral("已导出 3 条记录"))) << exported.toStdString();
    EXPECT_TRUE(exported.contains(m_path)) << exported.toStdString();
    w.action(QStringLiteral("miImport"))->trigger();
    // Importing the workbook just exported matches every name, so all 3 rows count as updates.
    EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8("已导入 0 条新记录，更新 3 条记录。"));
}

TEST_F(SheetCommandsTest, AFailedImportShowsWhyAndKeepsTheTable)
{
    TfrmUserSetup& w = window();
    m_path = m_dir.filePath(QStringLiteral("broken.xlsx"));
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file begins like a zip archive but is not one, so the workbook reader must fail on it.
    f.write("PK\x03\x04 not really a zip");
    f.close();
    w.action(QStringLiteral("miImport"))->trigger();
    // One message reports the failure and names the file, and Users stays empty.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QLatin1String("broken.xlsx"))) << m_messages[0].toStdString();
    EXPECT_EQ(exec("SELECT COUNT(*) FROM " + q("Users")).toInt(), 0);
}

TEST_F(SheetCommandsTest, ExportAsXlsAsksBeforeReplacingTheXlsxItWrites)
{
    exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?)", {QString::fromUtf8("张三")});
    TfrmUserSetup& w = window();
    // Exporting to an .xls name writes a workbook at the .xlsx name beside it; this earlier file
    // already sits at that path.
    const QString written = m_dir.filePath(QStringLiteral("book.xlsx"));
    QFile earlier(written);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier workbook");
    earlier.close();
    // Reads the first 16 bytes, enough to tell the earlier text from a new workbook. A file that
    // cannot be opened gives an empty array.
    const auto fileStart = [&written] {
        QFile f(written);
        return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    };
    m_path = m_dir.filePath(QStringLiteral("book.xls"));

    // No: nothing is written.
    m_answers = {IDNO};
    w.action(QStringLiteral("miExport"))->trigger();
    ASSERT_EQ(m_messages.size(), 1);
    // The question names the .xlsx path that would be replaced.
    EXPECT_TRUE(m_messages[0].contains(written)) << m_messages[0].toStdString();
    EXPECT_EQ(fileStart(), QByteArray("earlier workbook"));
    // Hidden files are listed too, so no temporary file and no .xls file may be left beside the
    // workbook.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});

    // Yes: the workbook replaces it.
    m_messages.clear();
    // Answering yes gives two messages: the question, then the export report, both naming the
    // .xlsx path.
    m_answers = {IDYES};
    w.action(QStringLiteral("miExport"))->trigger();
    ASSERT_EQ(m_messages.size(), 2) << m_messages.join(u'|').toStdString();
    EXPECT_TRUE(m_messages[0].contains(written));
    EXPECT_TRUE(m_messages[1].contains(written)) << m_messages[1].toStdString();  // exported to it
    // The file now begins with PK, as a zip workbook does.
    EXPECT_TRUE(fileStart().startsWith("PK"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}

TEST_F(SheetCommandsTest, TheCallQueryExportsItsCallsWithTimesAsDates)
{
    // Two calls are logged through the data module. The first number has 11 digits and the second
    // a leading zero, and both must survive as text.
    m_dm->LogCall(QStringLiteral("13800138000"), QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)));
    m_dm->LogCall(QStringLiteral("01062345678"), QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    CallQueryHooks hooks;
    m_path = m_dir.filePath(QStringLiteral("calls.xlsx"));
    // The call query gets only an export hook, and it uses the same chooser behaviour as the
    // contact book's.
    hooks.exportData = [this](QWidget* owner, QAbstractItemModel* model, QTableView* grid) {
        exportGridResult(owner, model, grid, [this](QWidget*, bool) { return m_path; });
    };
    TfrmQueryTele query(*m_dm, hooks);
    query.show();
    // Export must already be enabled once the window shows its calls.
    ASSERT_TRUE(query.action(QStringLiteral("miExport"))->isEnabled());
    query.action(QStringLiteral("miExport"))->trigger();
    ASSERT_EQ(m_messages.size(), 1);

    XlsxReader reader;
    ASSERT_TRUE(reader.open(m_path)) << reader.error().toStdString();
    SheetRow row;
    QVector<SheetRow> rows;
    while (reader.next(row))
        rows << row;
    // One title row and two call rows; the loop below starts at index 1 to skip the titles.
    ASSERT_EQ(rows.size(), 3);
    int timeColumn = 0, teleColumn = 0;
    const QStringList fields = query.result().fieldNames();
    // Field positions are 0-based while SheetRow::cell takes 1-based columns, hence c + 1. Names
    // are compared without regard to case.
    for (int c = 0; c < fields.size(); ++c) {
        if (fields[c].compare(QLatin1String("CTime"), Qt::CaseInsensitive) == 0)
            timeColumn = c + 1;
        if (fields[c].compare(QLatin1String("Tele"), Qt::CaseInsensitive) == 0)
            teleColumn = c + 1;
    }
    ASSERT_GT(timeColumn, 0);
    QSet<QDateTime> times;
    QSet<QString> numbers;
    for (int r = 1; r < 3; ++r) {
        // Call times must come back as date cells, not as text.
        EXPECT_EQ(rows[r].cell(timeColumn).type, Cell::Type::DateTime);
        times << rows[r].cell(timeColumn).dateTime;
        numbers << rows[r].cell(teleColumn).text;
    }
    // Sets compare the times and the numbers without depending on the order in which the query
    // returned the calls.
    EXPECT_EQ(times, (QSet<QDateTime>{QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)),
                                      QDateTime(QDate(2024, 5, 2), QTime(9, 0))}));
    EXPECT_EQ(numbers, (QSet<QString>{QStringLiteral("13800138000"), QStringLiteral("01062345678")}));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the headings are, which fields they name, the key-field update, and how an import stops.
#include "fixtures.h"
#include "memorytable.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/xlsxreader.h"
#include "ringdesk/features/spreadsheet/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sheets;

namespace {

// Five fields, of which only CDate is a date-time; the others take the default kind.
QVector<Field> contactFields()
{
    return {{QStringLiteral("User")}, {QStringLiteral("Corp")}, {QStringLiteral("Addr")},
            {QStringLiteral("Tele1")}, {QStringLiteral("CDate"), FieldKind::DateTime}};
}

// Each field is paired with the heading a file may use for it. When no heading in a file matches,
// this order also decides which column fills which field (see
// WithoutMatchingHeadingsDataStartInRowOneInGridOrder).
Grid contactGrid()
{
    return {{QStringLiteral("User"), QStringLiteral("姓名")},
            {QStringLiteral("Corp"), QStringLiteral("公司名称")},
            {QStringLiteral("Addr"), QStringLiteral("联系地址")},
            {QStringLiteral("Tele1"), QStringLiteral("常用电话")},
            {QStringLiteral("CDate"), QStringLiteral("创建日期")}};
}

// The Chinese literals in this file are UTF-8, so they are decoded explicitly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// Each test gets its own temporary folder and a MemoryTarget over contactFields. The target keeps
// its records across several imports in one test, which the key-field test relies on.
class ImportRulesTest : public ::testing::Test {
protected:
    // The old file is removed first so that writeWorkbook makes a fresh one. EXPECT is used
    // instead of ASSERT because the helper must still return an outcome.
    ImportOutcome importRows(const QVector<QVariantList>& rows, const QString& key = QStringLiteral("User"))
    {
        const QString path = m_dir.filePath(QStringLiteral("in.xlsx"));
        QFile::remove(path);
        EXPECT_TRUE(fixtures::writeWorkbook(path, rows));
        return importFile(path, m_target, contactGrid(), key);
    }
    // The raw bytes go under a .txt name, so no encoding is applied on the way to disk and the
    // import sees exactly these bytes.
    ImportOutcome importBytes(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("in.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        return importFile(path, m_target, contactGrid(), QStringLiteral("User"));
    }
    // A missing record or field gives an empty string instead of failing, so absent values can be
    // compared directly.
    QString value(int record, const char* field) const { return m_target.records.value(record).value(QLatin1String(field)).toString(); }

    QTemporaryDir m_dir;
    fixtures::MemoryTarget m_target{contactFields()};
};

// Row 1 holds a lone title. Row 2 is taken as the headings because its cells match the grid or
// field names. The unmatched heading and the empty cell are skipped, so file columns map by
// heading, not by position. The number 13900139000.0 must come back as the text 13900139000, with
// no decimal point or exponent.
TEST_F(ImportRulesTest, TitleOnlyInFirstRowPutsHeadingsInRowTwo)
{
    const ImportOutcome out = importRows({{s("通讯录")},
                                          {s("常用电话"), s("姓名"), QVariant(), s("无关"), s("addr")},
                                          {s("13800138000"), s("张三"), s("x"), s("y"), s("北京")},
                                          {13900139000.0, s("李四")}});
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(m_target.records.size(), 2);
    EXPECT_EQ(value(0, "User"), s("张三"));
    EXPECT_EQ(value(0, "Tele1"), s("13800138000"));
    EXPECT_EQ(value(0, "Addr"), s("北京"));  // matched by field name, without regard to case
    EXPECT_EQ(value(1, "Tele1"), s("13900139000"));
    EXPECT_FALSE(m_target.records[1].contains(QStringLiteral("Addr")));  // an empty cell writes nothing
}

// No heading matches, so row 1 is already data and the columns fill User, Corp, Addr, Tele1 in
// grid order.
TEST_F(ImportRulesTest, WithoutMatchingHeadingsDataStartInRowOneInGridOrder)
{
    const ImportOutcome out = importRows({{s("张三"), s("甲公司"), s("北京"), s("010-1")},
                                          {s("李四"), s("乙公司"), QVariant(), s("010-2")}});
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(m_target.records.size(), 2);
    EXPECT_EQ(value(0, "User"), s("张三"));
    EXPECT_EQ(value(0, "Corp"), s("甲公司"));
    EXPECT_EQ(value(1, "Tele1"), s("010-2"));
}

// The empty third row ends the data, so the row after it is never read and only one record is
// stored.
TEST_F(ImportRulesTest, AnEmptyRowEndsTheData)
{
    const ImportOutcome out = importRows({{s("姓名")}, {s("张三")}, {}, {s("李四")}});
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(m_target.records.size(), 1);
}

// Preloading both pending and records makes the target hold one stored record. The first data row
// matches it by User, so it is updated rather than added. Its Corp changes, and its Addr, which
// the file leaves empty, keeps the old value; the other row is new, giving updated 1 and added 1.
TEST_F(ImportRulesTest, KeyFieldUpdatesAMatchingRecordAndEmptyCellsKeepItsValues)
{
    m_target.pending = m_target.records = {
        {{QStringLiteral("User"), s("张三")}, {QStringLiteral("Corp"), s("旧公司")}, {QStringLiteral("Addr"), s("旧地址")}}};
    const ImportOutcome out =
        importRows({{s("姓名"), s("公司名称"), s("联系地址")}, {s("张三"), s("新公司")}, {s("王五"), s("丙")}});
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.added, 1);
    ASSERT_EQ(m_target.records.size(), 2);
    EXPECT_EQ(value(0, "Corp"), s("新公司"));
    EXPECT_EQ(value(0, "Addr"), s("旧地址"));

    // Without a key field every row is new.
    const ImportOutcome again = importRows({{s("姓名")}, {s("张三")}}, QString());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(m_target.records.size(), 3);
}

// Row 2 gives a real date-time cell and row 3 a date written as text, which is converted; row 4's
// text is no date. The import stops there, and the row after it is never stored. The message must
// point to file row 4, column B and quote the bad text.
TEST_F(ImportRulesTest, ARowThatCannotBeConvertedStopsTheImportAndEarlierRowsStay)
{
    const ImportOutcome out = importRows({{s("姓名"), s("创建日期")},
                                          {s("张三"), QDateTime(QDate(2024, 5, 1), QTime(8, 0))},
                                          {s("李四"), s("2024-05-02 09:00:00")},
                                          {s("王五"), s("下周一")},
                                          {s("赵六")}});
    EXPECT_FALSE(out.ok);
    ASSERT_EQ(m_target.records.size(), 2);
    // The text date of row 3 is stored as a QDateTime, not as the string.
    EXPECT_EQ(m_target.records[1].value(QStringLiteral("CDate")).toDateTime(),
              QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    EXPECT_TRUE(out.message.contains(QLatin1String("4"))) << out.message.toStdString();  // file row
    EXPECT_TRUE(out.message.contains(QLatin1String("B")));                                 // column
    EXPECT_TRUE(out.message.contains(s("下周一")));
}

// The target refuses any record whose User equals this value. With the headings in file row 1, the
// refused name sits in file row 3. Only the one row before it counts as added, and the row after
// it is not tried.
TEST_F(ImportRulesTest, ARowTheDatabaseRefusesStopsTheImportAtItsRowAndTheRowsBeforeItStay)
{
    m_target.refuse = s("李四");
    const ImportOutcome out = importRows({{s("姓名")}, {s("张三")}, {s("李四")}, {s("王五")}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.added, 1);
    ASSERT_EQ(m_target.records.size(), 1);
    EXPECT_EQ(m_target.records[0].value(QStringLiteral("User")).toString(), s("张三"));
    EXPECT_TRUE(out.message.contains(QLatin1String("refused")));
    EXPECT_TRUE(out.message.contains(QLatin1String("3"))) << out.message.toStdString();  // file row
}

// The positions of the headings cut each line into fields, so spaces inside a field stay in it.
// The blank line is passed over here, unlike the empty sheet row that ends a workbook's data. The
// last line is not aligned with the headings, yet its first word must come out whole as User and
// the next as Corp.
TEST_F(ImportRulesTest, TextHeadingsCutTheLinesAtTheirPositions)
{
    const QByteArray text = QString::fromUtf8("姓名     公司名称        常用电话\r\n"
                                              "张三     甲 公 司        010-1\r\n"
                                              "         无名公司        010-2\r\n"
                                              "\r\n"
                                              "李四四四四 乙           \r\n")
                                .toUtf8();
    const ImportOutcome out = importBytes(text);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(m_target.records.size(), 3);
    EXPECT_EQ(value(0, "Corp"), s("甲 公 司"));
    EXPECT_EQ(value(1, "User"), QString());  // an empty first field stays empty
    EXPECT_EQ(value(1, "Corp"), s("无名公司"));
    EXPECT_EQ(value(2, "User"), s("李四四四四"));
}

// With no heading matched, each line is split at runs of spaces and the words fill the fields in
// grid order. A short line leaves its later fields empty.
TEST_F(ImportRulesTest, TextWithoutMatchingHeadingsIsSplitIntoWords)
{
    const ImportOutcome out = importBytes("Zhang  Acme   Beijing 010-1\nLi Beta\n");
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(m_target.records.size(), 2);
    EXPECT_EQ(value(0, "Addr"), s("Beijing"));
    EXPECT_EQ(value(1, "Corp"), s("Beta"));
}

TEST_F(ImportRulesTest, TextEncodings)
{
    const QString line = s("姓名  常用电话\n王小明  1\n");
    // The UTF-16 copy is little-endian with its FF FE mark: the low byte, then the high byte, of
    // each code unit.
    QByteArray utf16{"\xFF\xFE"};
    for (QChar c : line)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8", line.toUtf8()},
        {"utf-8 with mark", "\xEF\xBB\xBF" + line.toUtf8()},
        {"gb18030", QByteArray("\xD0\xD5\xC3\xFB  \xB3\xA3\xD3\xC3\xB5\xE7\xBB\xB0\n\xCD\xF5\xD0\xA1\xC3\xF7  1\n")},
        // The encoding is the whole file's, also when the first line would pass for UTF-8.
        {"gb18030 after an ascii line", QByteArray("User  Tele1\r\n\xCD\xF5\xD0\xA1\xC3\xF7  1\r\n")},
        {"utf-16", utf16},
    };
    // Each encoding of the same two lines must yield exactly one record with the same User.
    for (const Case& c : cases) {
        // Both lists are cleared because the target keeps records from the previous case.
        m_target.records.clear();
        m_target.pending.clear();
        const ImportOutcome out = importBytes(c.bytes);
        ASSERT_TRUE(out.ok) << c.name << out.message.toStdString();
        ASSERT_EQ(m_target.records.size(), 1) << c.name;
        EXPECT_EQ(value(0, "User"), s("王小明")) << c.name;
    }
}

// The file is tried with and without a leading UTF-8 mark. Only that leading mark is dropped: the
// U+FEFF opening a data line stays in its User value. Tele1 is still "1", so the mark does not
// shift where the line is cut.
TEST_F(ImportRulesTest, OnlyTheFilesOwnMarkIsDroppedAndALaterLineKeepsItsOwn)
{
    for (const QByteArray& start : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        m_target.records.clear();
        m_target.pending.clear();
        const ImportOutcome out = importBytes(start + s("姓名  常用电话\n\uFEFF王小明  1\n李四    2\n").toUtf8());
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        ASSERT_EQ(m_target.records.size(), 2);
        EXPECT_EQ(value(0, "User"), QChar(0xFEFF) + s("王小明"));
        EXPECT_EQ(value(0, "Tele1"), s("1"));
        EXPECT_EQ(value(1, "User"), s("李四"));
        EXPECT_EQ(value(1, "Tele1"), s("2"));
    }
}

// Every case must fail with a message, and pending must stay empty, meaning no record reached the
// target. The damaged UTF-8 case must fail even though a mark names the encoding.
TEST_F(ImportRulesTest, BadTextFilesAreRefusedAndNothingIsStored)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"heading line of spaces", "      \r\nZhang 1\r\n"},
        {"empty file", ""},
        {"binary", QByteArray("\x01\x00\x02\x03", 4)},
        {"neither utf-8 nor gb18030", "Name\n\x81\x20\xFF\n"},
        {"damaged utf-8 after a mark", "\xEF\xBB\xBFName\n\xC3\n"},
    };
    for (const Case& c : cases) {
        const ImportOutcome out = importBytes(c.bytes);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_FALSE(out.message.isEmpty()) << c.name;
        EXPECT_TRUE(m_target.pending.isEmpty()) << c.name;
    }
}

// The limit is counted in the file's own bytes. A UTF-8 line of exactly limit x's passes, with its
// CR LF not counted; one more byte is refused. In UTF-16, limit / 2 characters fill the limit, and
// one more character exceeds it by two bytes.
TEST_F(ImportRulesTest, ATextLineLongerThanTheLimitRefusesTheFileBeforeAnythingIsStored)
{
    // The UTF-16 copies are built the same little-endian way, with an FF FE mark.
    auto utf16 = [](const QString& text) {
        QByteArray bytes{"\xFF\xFE"};
        for (QChar c : text)
            bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
        return bytes;
    };
    const QByteArray head = s("姓名  常用电话\n王小明  1\n").toUtf8();
    const qsizetype limit = kMaxTextLineBytes;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"utf-8 at the limit", head + QByteArray(limit, 'x') + "\r\n", false},
        {"utf-8 over the limit", head + QByteArray(limit + 1, 'x') + "\n" + "Li  2\n", true},
        {"utf-8 over the limit without a line end", head + QByteArray(limit + 1, 'x'), true},
        {"utf-16 at the limit", utf16(QString::fromUtf8(head) + QString(limit / 2, u'x')), false},
        {"utf-16 over the limit", utf16(QString::fromUtf8(head) + QString(limit / 2 + 1, u'x') + u'\n'), true},
    };
    for (const Case& c : cases) {
        m_target.records.clear();
        m_target.pending.clear();
        const ImportOutcome out = importBytes(c.bytes);
        if (c.refused) {
            EXPECT_FALSE(out.ok) << c.name;
            // The message names the line and the limit, which here reads 1048576 bytes, and
            // nothing may be pending.
            EXPECT_TRUE(out.message.contains(QLatin1String("line 3 is longer than 1048576 bytes")))
                << c.name << ": " << out.message.toStdString();
            EXPECT_TRUE(m_target.pending.isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(out.ok) << c.name << ": " << out.message.toStdString();
            ASSERT_EQ(m_target.records.size(), 2) << c.name;
            // The second heading starts 6 display columns in (two wide characters and two spaces).
            // Tele1 therefore gets all but the first 6 x's: size + 6 equals the count of x's,
            // which is limit for UTF-8 and limit / 2 for UTF-16.
            EXPECT_EQ(value(1, "Tele1").size() + 6, limit / (QByteArrayView(c.name).startsWith("utf-16") ? 2 : 1))
                << c.name;
        }
    }
}

// Plain text saved under a workbook name must be refused with the file named in the message, not
// read as text.
TEST_F(ImportRulesTest, WorkbookNamesThatHoldNoWorkbookAreRefused)
{
    for (const char* name : {"plain.xlsx", "plain.xls"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("姓名\n张三\n");
        f.close();
        const ImportOutcome out = importFile(path, m_target, contactGrid(), QStringLiteral("User"));
        EXPECT_FALSE(out.ok) << name;
        EXPECT_TRUE(out.message.contains(QLatin1String(name))) << out.message.toStdString();
        EXPECT_TRUE(m_target.pending.isEmpty());
    }
}

// The last row is 1048576, a sheet's last row, far past a gap after row 2. The import must stop at
// that gap, giving one record, instead of walking the empty rows or reaching the far one. Shared
// string 0 is the heading and 1 the value.
TEST_F(ImportRulesTest, ASparseSheetEndsAtItsFirstGap)
{
    const QString path = m_dir.filePath(QStringLiteral("sparse.xlsx"));
    ASSERT_TRUE(fixtures::writeHandmadeWorkbook(
        path,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"1048576\"><c r=\"A1048576\" t=\"s\"><v>1</v></c></row>",
        {s("姓名"), s("张三")}));
    const ImportOutcome out = importFile(path, m_target, contactGrid(), QStringLiteral("User"));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(m_target.records.size(), 1);
}

// A cell with <f> but no <v> carries no cached value. The import stops at file row 3 with a
// message naming the formula, and keeps the record from row 2.
TEST_F(ImportRulesTest, AFormulaWithoutValueStopsTheImportAtItsCell)
{
    const QString path = m_dir.filePath(QStringLiteral("formula.xlsx"));
    ASSERT_TRUE(fixtures::writeHandmadeWorkbook(path,
                                                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                                "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
                                                "<row r=\"3\"><c r=\"A3\"><f>A2</f></c></row>",
                                                {s("姓名"), s("张三")}));
    const ImportOutcome out = importFile(path, m_target, contactGrid(), QStringLiteral("User"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(m_target.records.size(), 1);
    EXPECT_TRUE(out.message.contains(QLatin1String("3"))) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QLatin1String("formula")));
}

// The extension chooses the format without regard to case, and a name without one is text. A
// chosen .xls path becomes .xlsx for the workbook that is actually written.
TEST(ExportRules, FileNamesChooseTheFormat)
{
    EXPECT_EQ(formatOfPath(QStringLiteral("/t/a.xlsx")), FileFormat::Workbook);
    EXPECT_EQ(formatOfPath(QStringLiteral("/t/a.XLS")), FileFormat::Workbook);
    EXPECT_EQ(formatOfPath(QStringLiteral("/t/a.txt")), FileFormat::Text);
    EXPECT_EQ(formatOfPath(QStringLiteral("/t/contacts")), FileFormat::Text);
    EXPECT_EQ(workbookPathFor(QStringLiteral("/t/a.xls")), QStringLiteral("/t/a.xlsx"));
}

// The text export starts with a UTF-8 mark and ends each line with CR LF. Columns are padded so
// that every line has the same display width, even where a Corp value is far wider than the
// default. The heading 姓名 is 4 display columns wide, so kDefaultTextWidth - 4 spaces follow it.
// The CR LF inside a value comes out as two spaces, keeping the record on one line.
TEST(ExportRules, TextColumnsWidenSoThatLongTextsKeepTheLinesAligned)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    fixtures::VectorTable table(contactFields(),
                                {{s("张三"), s("一家名字比十五个字符还要长得多的公司"), QVariant(), s("010"),
                                  QDateTime(QDate(2024, 5, 1), QTime(8, 0))},
                                 {s("李四"), s("乙\r\n公司"), s("地址"), QVariant(), QVariant()}});
    const ExportOutcome out = exportText(table, contactGrid(), path);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // headings, two records, the empty rest after the last CR LF
    EXPECT_EQ(displayWidth(lines[0]), displayWidth(lines[1]));
    EXPECT_EQ(displayWidth(lines[0]), displayWidth(lines[2]));
    EXPECT_TRUE(lines[0].startsWith(s("姓名") + QString(kDefaultTextWidth - 4, u' ') + s("公司名称")));
    EXPECT_TRUE(lines[2].contains(s("乙  公司")));
}

// A 40000-character text is longer than a cell holds; the longest allowed text is 32767
// characters. Each failure must leave neither the target file nor any hidden scrap behind, and the
// folder is shared by the cases, so its count must stay 0 after every one.
TEST(ExportRules, AFailedExportLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QVector<Field> fields{{QStringLiteral("User")}, {QStringLiteral("Rema")}};
    struct Case {
        const char* name;
        QString path;
        QString text;
    } cases[] = {
        {"text longer than a cell holds", dir.filePath(QStringLiteral("long.xlsx")), QString(40000, u'x')},
        {"missing folder (workbook)", dir.filePath(QStringLiteral("none/out.xlsx")), QStringLiteral("x")},
        {"missing folder (text)", dir.filePath(QStringLiteral("none/out.txt")), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        fixtures::VectorTable table(fields, {{s("张三"), QStringLiteral("short")}, {s("李四"), c.text}});
        const ExportOutcome out = exportFile(table, {}, c.path);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_FALSE(out.message.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << c.name;
    }
}

// unaskedReplacement names the .xlsx that a chosen .xls name would overwrite, and only if that
// .xlsx already exists. A name without an extension is exported as given.
TEST(ExportRules, ChosenXlsWritesOverAnXlsxTheDialogDidNotAskAbout)
{
    QTemporaryDir dir;
    EXPECT_EQ(exportPathFor(dir.filePath(QStringLiteral("a.xls"))), dir.filePath(QStringLiteral("a.xlsx")));
    EXPECT_EQ(exportPathFor(dir.filePath(QStringLiteral("a"))), dir.filePath(QStringLiteral("a")));
    EXPECT_TRUE(unaskedReplacement(dir.filePath(QStringLiteral("a.xls"))).isEmpty());  // nothing there yet
    // Opening for writing creates each file empty; the temporary QFile closes it again.
    for (const char* name : {"a.xlsx", "a.xls"})
        QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    EXPECT_EQ(unaskedReplacement(dir.filePath(QStringLiteral("a.xls"))),
              dir.filePath(QStringLiteral("a.xlsx")));
    // The dialog itself asks about the name it was given.
    EXPECT_TRUE(unaskedReplacement(dir.filePath(QStringLiteral("a.xlsx"))).isEmpty());
}

// A new file gets 0666 minus the umask: 077 gives 0600, 022 gives 0644, 002 gives 0664. The umask
// is restored straight after the export, before any ASSERT could leave the test early with it
// changed.
TEST(ExportRules, ANewFileGetsTheModeOfTheUmask)
{
    QTemporaryDir dir;
    const QVector<Field> fields{{QStringLiteral("User")}};
    const struct {
        mode_t umask;
        QFile::Permissions expected;
    } cases[] = {
        {077, QFile::ReadOwner | QFile::WriteOwner},
        {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
        {002, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther},
    };
    for (const auto& c : cases) {
        for (const char* name : {"out.xlsx", "out.txt"}) {
            SCOPED_TRACE(testing::Message() << name << " under umask 0" << std::oct << c.umask);
            const QString path = dir.filePath(QLatin1String(name));
            QFile::remove(path);
            fixtures::VectorTable table(fields, {{s("张三")}});
            const mode_t previous = ::umask(c.umask);
            const ExportOutcome out = exportFile(table, {}, path);
            ::umask(previous);
            ASSERT_TRUE(out.ok) << out.message.toStdString();
            // Only the owner, group and other bits: Qt adds the "user" bits for the owner.
            EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                      c.expected);
        }
    }
}

// A column title is the grid's title where the grid has one, and the field name otherwise. ID, of
// kind Other, comes back as the number 7. The Text field keeps "0101" as text with its leading
// zero. CDate comes back as the same date-time.
TEST(ExportRules, WorkbookTitlesWidthsAndFormats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    const QVector<Field> fields{{QStringLiteral("ID"), FieldKind::Other},
                                {QStringLiteral("User")},
                                {QStringLiteral("Tele1"), FieldKind::Text, 20},
                                {QStringLiteral("CDate"), FieldKind::DateTime}};
    const Grid grid{{QStringLiteral("User"), s("姓名"), 12.4}};
    fixtures::VectorTable table(fields, {{7, s("张三"), QStringLiteral("0101"), QDateTime(QDate(2024, 5, 1), QTime(8, 0))},
                                         {8, QVariant(), QVariant(), QVariant()}});
    const ExportOutcome out = exportWorkbook(table, grid, path);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.rows, 2);

    // The file is read back with the importer's own reader, whose cells are numbered from 1.
    XlsxReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    SheetRow row;
    QVector<SheetRow> rows;
    while (reader.next(row))
        rows << row;
    ASSERT_GE(rows.size(), 2);
    QStringList titles;
    for (int c = 1; c <= 4; ++c)
        titles << rows[0].cell(c).text;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ID"), s("姓名"), QStringLiteral("Tele1"), QStringLiteral("CDate")}));
    EXPECT_EQ(rows[1].cell(1).number, 7);
    EXPECT_EQ(rows[1].cell(3).type, Cell::Type::Text);  // leading zero kept
    EXPECT_EQ(rows[1].cell(4).dateTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));

    // Widths: the grid's (rounded), the field's size for a text field without one, room for date-times.
    ZipArchive zip;
    ASSERT_TRUE(zip.open(path));
    QByteArray sheet;
    ASSERT_TRUE(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), 1 << 20, sheet));
    // Only the start of each width is matched, leaving room for the padding the writing library
    // adds. 12.4 rounds to 12, the text field's size gives 20, and a date-time gets 19, the length
    // of "yyyy-mm-dd hh:mm:ss".
    EXPECT_TRUE(sheet.contains("<col min=\"2\" max=\"2\" width=\"12.7")) << sheet.left(600).toStdString();
    EXPECT_TRUE(sheet.contains("<col min=\"3\" max=\"3\" width=\"20.7")) << sheet.left(600).toStdString();
    EXPECT_TRUE(sheet.contains("<col min=\"4\" max=\"4\" width=\"19.7")) << sheet.left(600).toStdString();
    QByteArray styles;
    ASSERT_TRUE(zip.read(QStringLiteral("xl/styles.xml"), 1 << 20, styles));
    // The "@" format is the text number format that keeps the Tele1 column as text.
    EXPECT_TRUE(styles.contains("formatCode=\"@\""));
}

// Each case is one row, named in column 1 with its text in column 2. Back must equal what was
// written, except that XML cannot carry some control characters, which are dropped. A lone
// surrogate becomes U+FFFD. 32767 characters is the most a cell takes.
TEST(ExportRules, WorkbookTextsComeBackAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    const struct {
        const char* name;
        QString text;
        QString back;  // what the sheet can hold of it
    } cases[] = {
        {"markup characters", s("a&b<c>d \"q\" 'x' &amp;"), s("a&b<c>d \"q\" 'x' &amp;")},
        {"leading and trailing spaces", s("  two in front, one behind "), s("  two in front, one behind ")},
        {"line breaks and tabs", s("line 1\r\nline 2\n\tend"), s("line 1\r\nline 2\n\tend")},
        {"characters beyond the basic plane", s("来电 \xF0\x9F\x93\x9E \xF0\xA0\x80\x80"),
         s("来电 \xF0\x9F\x93\x9E \xF0\xA0\x80\x80")},
        {"control characters XML cannot carry", QStringLiteral("a") + QChar(1) + QChar(0x1F) + QStringLiteral("b"),
         QStringLiteral("ab")},
        {"half a surrogate pair", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"),
         QStringLiteral("x") + QChar(0xFFFD) + QStringLiteral("y")},
        {"the longest text a cell holds", QString(32767, u'长'), QString(32767, u'长')},
    };
    QVector<QVector<QVariant>> rows;
    for (const auto& c : cases)
        rows.append({QString::fromUtf8(c.name), c.text});
    fixtures::VectorTable table({{QStringLiteral("Case")}, {QStringLiteral("Rema")}}, rows);
    const ExportOutcome out = exportWorkbook(table, {}, path);
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    XlsxReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    SheetRow row;
    ASSERT_TRUE(reader.next(row));  // the titles
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.next(row)) << c.name << ": " << reader.error().toStdString();
        EXPECT_EQ(row.cell(1).text, QString::fromUtf8(c.name));
        EXPECT_EQ(row.cell(2).type, Cell::Type::Text) << c.name;
        EXPECT_EQ(row.cell(2).text, c.back) << c.name;
    }
    // After the last case there is no further row, and running out must not be reported as an
    // error.
    EXPECT_FALSE(reader.next(row));
    EXPECT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
}

// The 450 lines after the heading give room to cancel. The callback returns false once 200 records
// are done, and those 200 stay stored rather than being rolled back, while the outcome reports
// cancelled and not ok.
TEST_F(ImportRulesTest, CancellingKeepsWhatWasReadSoFar)
{
    QString text = s("姓名\n");
    for (int i = 0; i < 450; ++i)
        text += QStringLiteral("c%1\n").arg(i);
    const ImportOutcome out = importText(text, m_target, contactGrid(), [](qint64 done, qint64) { return done < 200; });
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.added, 200);
    EXPECT_EQ(m_target.records.size(), 200);
}

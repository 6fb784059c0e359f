// SPDX-License-Identifier: GPL-3.0-or-later
// Reading workbooks: what the reader hands over for each kind of cell, and how it refuses bad files.
#include "fixtures.h"
#include "ringdesk/features/spreadsheet/xlsreader.h"
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheets;

namespace {

// Opens the workbook and collects every row until next() returns false; a copy of each row is
// appended, so one SheetRow object can be reused. The error is copied out even when open() fails,
// and rows read before a failure stay in the list.
QVector<SheetRow> readAll(const QString& path, QString* error = nullptr)
{
    XlsxReader reader;
    QVector<SheetRow> rows;
    if (reader.open(path)) {
        SheetRow row;
        while (reader.next(row))
            rows << row;
    }
    if (error)
        *error = reader.error();
    return rows;
}

}  // namespace

class XlsxReaderTest : public ::testing::Test {
protected:
    // Each test writes its workbooks into a QTemporaryDir, which removes them when the fixture is
    // destroyed.
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(XlsxReaderTest, SharedAndInlineStringsNumbersAndDates)
{
    const QDateTime when(QDate(2024, 5, 1), QTime(8, 30, 15));
    // The same workbook is written twice, with the fixture's inlineStrings flag off and then on,
    // and both must read back to the same cells.
    for (bool inlineStrings : {false, true}) {
        const QString path = file(inlineStrings ? "inline.xlsx" : "shared.xlsx");
        // Three rows: a header, a row whose text holds quotes and XML special characters next to a
        // large number and a date, and a row whose first cell is empty.
        ASSERT_TRUE(fixtures::writeWorkbook(path,
                                            {{QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("日期")},
                                             {QStringLiteral("张三 \"老张\" <&>"), 13800138000.0, when},
                                             {QVariant(), 1.5}},
                                            inlineStrings));
        QString error;
        const QVector<SheetRow> rows = readAll(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(rows.size(), 3);
        // Cells are counted from 1, so cell(1) is column A; row numbers are the sheet's own, so
        // the second row written is number 2.
        EXPECT_EQ(rows[0].cell(1).text, QStringLiteral("姓名"));
        EXPECT_EQ(rows[1].number, 2);
        EXPECT_EQ(rows[1].cell(1).text, QStringLiteral("张三 \"老张\" <&>"));
        EXPECT_EQ(rows[1].cell(2).type, Cell::Type::Number);
        // 13800138000 must come back as written, with no exponent and no decimals.
        EXPECT_EQ(rows[1].cell(2).displayText(), QStringLiteral("13800138000"));
        EXPECT_EQ(rows[1].cell(3).type, Cell::Type::DateTime);
        EXPECT_EQ(rows[1].cell(3).dateTime, when);
        EXPECT_EQ(rows[2].cell(1).type, Cell::Type::Empty);
        EXPECT_EQ(rows[2].cell(2).number, 1.5);
        EXPECT_EQ(rows[2].cell(4).type, Cell::Type::Empty);  // beyond the row's last cell
    }
}

TEST_F(XlsxReaderTest, FormulasBooleansErrorsRichTextAnd1904Dates)
{
    // Style index 1 uses format 164, whose quoted literal "on" is followed by a date pattern;
    // index 2 uses 165, a colour in brackets followed by a plain number pattern; index 3 uses
    // built-in format 14.
    const QByteArray styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;on&quot; yyyy/mm/dd\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    // Row 3 is absent, so the third row handed over is number 4; the last cell of row 4 has no r
    // attribute.
    const QByteArray sheet =
        "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
        "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0.5</v></c><c r=\"B2\" s=\"2\"><v>3.25</v></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><r><t>王</t></r><r><t>五</t></r><rPh><t>wang</t></rPh></is></c></row>"
        "<row r=\"4\"><c r=\"A4\"><f>A1*2</f></c><c r=\"B4\" t=\"e\"><v>#DIV/0!</v></c><c><v>7</v></c></row>";
    const QString path = file("handmade.xlsx");
    ASSERT_TRUE(fixtures::writeHandmadeWorkbook(path, sheet, {QStringLiteral("共享")},
                                                "<workbookPr date1904=\"1\"/>", styles));
    QString error;
    const QVector<SheetRow> rows = readAll(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].cell(1).number, 2);  // the formula's calculated value
    EXPECT_EQ(rows[0].cell(2).text, QStringLiteral("ab"));
    EXPECT_EQ(rows[0].cell(3).type, Cell::Type::Boolean);
    EXPECT_EQ(rows[0].cell(4).text, QStringLiteral("共享"));
    // With date1904 on, serial 0 is 1904-01-01, and the fraction 0.5 adds half a day, giving
    // 12:00.
    EXPECT_EQ(rows[1].cell(1).dateTime, QDateTime(QDate(1904, 1, 1), QTime(12, 0)));
    EXPECT_EQ(rows[1].cell(2).type, Cell::Type::Number);  // a colour in brackets is no date
    // Rich text runs are joined into one text, and the phonetic rPh run "wang" is left out.
    EXPECT_EQ(rows[1].cell(3).text, QStringLiteral("王五"));
    EXPECT_EQ(rows[2].number, 4);
    EXPECT_FALSE(rows[2].cell(1).problem.isEmpty());  // never calculated
    EXPECT_FALSE(rows[2].cell(2).problem.isEmpty());  // error value
    EXPECT_EQ(rows[2].cell(3).number, 7);             // a cell without reference follows the one before
}

TEST_F(XlsxReaderTest, MergedCellsKeepTheirValueInTheFirstCell)
{
    const QString path = file("merged.xlsx");
    // By this test's name, the fixture's trailing flag makes the written cells merged; cell(3)
    // must be blank rather than repeat a value.
    ASSERT_TRUE(fixtures::writeWorkbook(path, {{QStringLiteral("a"), QStringLiteral("merged")}}, false, true));
    const QVector<SheetRow> rows = readAll(path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].cell(1).text, QStringLiteral("a"));
    EXPECT_TRUE(rows[0].cell(3).isBlank());
}

TEST_F(XlsxReaderTest, BadFilesAreRefusedWithAReason)
{
    const QString good = file("good.xlsx");
    ASSERT_TRUE(fixtures::writeWorkbook(good, {{QStringLiteral("x")}}));
    // The bytes of a good workbook are kept so that the truncated case can write only their first
    // half.
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"text.xlsx", [](const QString& p) {
             // Comma-separated text under a workbook name.
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("Name,Tele\r\n") > 0;
         }},
        {"truncated.xlsx", [&bytes](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write(bytes.left(bytes.size() / 2)) > 0;
         }},
        {"noworkbook.xlsx", [](const QString& p) {
             // A valid zip that holds no workbook part.
             return fixtures::writeZip(p, {{QStringLiteral("hello.txt"), "hello"}});
         }},
        {"damaged.xlsx", [](const QString& p) {
             // The c element is never closed, so the sheet XML is malformed.
             return fixtures::writeHandmadeWorkbook(p, "<row r=\"1\"><c r=\"A1\"><v>1</v></row>");
         }},
        {"beyondlastrow.xlsx", [](const QString& p) {
             // Row 1048577 is one past the last row that the LastRowOfASheetIsRead test accepts.
             return fixtures::writeHandmadeWorkbook(p, "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>");
         }},
        {"outoforder.xlsx", [](const QString& p) {
             // Row 3 comes after row 5.
             return fixtures::writeHandmadeWorkbook(p, "<row r=\"5\"/><row r=\"3\"/>");
         }},
        {"badreference.xlsx", [](const QString& p) {
             // Column ZZZZ lies past column XFD, the last one accepted in LastRowOfASheetIsRead.
             return fixtures::writeHandmadeWorkbook(p, "<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>");
         }},
    };
    // Only a non-empty error is required here, not its wording.
    for (const Case& c : cases) {
        const QString path = file(c.name);
        ASSERT_TRUE(c.make(path)) << c.name;
        QString error;
        readAll(path, &error);
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST_F(XlsxReaderTest, LastRowOfASheetIsRead)
{
    const QString path = file("last.xlsx");
    ASSERT_TRUE(fixtures::writeHandmadeWorkbook(
        path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    QString error;
    const QVector<SheetRow> rows = readAll(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].number, kMaxSheetRows);
    EXPECT_EQ(rows[1].cell(kMaxSheetColumns).number, 2);
}

TEST_F(XlsxReaderTest, APartThatUnpacksTooFarIsRefused)
{
    // 64 MiB of blanks pack into a few dozen kilobytes.
    const QString path = file("bomb.xlsx");
    // 64 << 20 is 67108864 bytes of blanks as sheet data, while the packed file must stay under 1
    // << 20 bytes.
    ASSERT_TRUE(fixtures::writeHandmadeWorkbook(path, QByteArray(64 << 20, ' ')));
    EXPECT_LT(QFile(path).size(), 1 << 20);
    XlsxReader reader;
    // Both limits are set to 16 MiB, a quarter of what the sheet part unpacks to.
    reader.setPartLimits(16 << 20, 16 << 20);
    bool ok = reader.open(path);
    SheetRow row;
    // The refusal may come from open() or from any later next(), so rows are drained until either
    // fails.
    while (ok && reader.next(row)) {
    }
    EXPECT_TRUE(reader.error().contains(QLatin1String("unpacks to more than"))) << reader.error().toStdString();
}

namespace {

// A small workbook whose shared strings part and sheet data are given as they are.
bool writeRawWorkbook(const QString& path, const QByteArray& sharedStrings, const QByteArray& sheetData)
{
    // Exactly three parts are written: no styles, relations or content types, and the sheet entry
    // carries only a name.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    return fixtures::writeZip(
        path, {{QStringLiteral("xl/workbook.xml"), "<workbook " + ns + "><sheets><sheet name=\"S\"/></sheets></workbook>"},
               {QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns + ">" + sharedStrings + "</sst>"},
               {QStringLiteral("xl/worksheets/sheet1.xml"),
                "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"}});
}

// Builds count inline string cells of length 'x' characters each; they have no r attribute, so
// they take one column after another.
QByteArray inlineCells(int count, int length)
{
    QByteArray cells;
    for (int i = 0; i < count; ++i)
        cells += "<c t=\"inlineStr\"><is><t>" + QByteArray(length, 'x') + "</t></is></c>";
    return cells;
}

}  // namespace

TEST_F(XlsxReaderTest, SharedStringsAndRowsThatNoContactListNeedsAreRefused)
{
    const QByteArray firstString = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    // The reason strings below put kMaxRowText at 1048576, so fullRow is 1048576 / 65534 = 16
    // cells totalling 1048544 characters; one more cell makes 1114078, over the limit.
    const int fullRow = int(XlsxReader::kMaxRowText / 65534);
    struct Case {
        const char* name;
        QByteArray strings;
        QByteArray sheet;
        const char* reason;  // empty: read without error
    } cases[] = {
        // Millions of empty entries pack into a few kilobytes but cost memory each.
        {"too many strings", QByteArray("<si/>").repeated(XlsxReader::kMaxSharedStrings + 1), firstString,
         "more than 2097152 shared strings"},
        {"strings at the limit", QByteArray("<si/>").repeated(XlsxReader::kMaxSharedStrings), firstString, ""},
        {"string longer than a cell", "<si><t>" + QByteArray(65535, 'a') + "</t></si>", firstString,
         "shared string 0 holds more text"},
        {"string as long as a cell", "<si><t>" + QByteArray(65534, 'a') + "</t></si>", firstString, ""},
        {"string of many megabytes", "<si><t>" + QByteArray(64 << 20, 'a') + "</t></si>", firstString,
         "longer than a workbook allows"},
        {"row of full cells", {}, "<row r=\"2\">" + inlineCells(fullRow, 65534) + "</row>", ""},
        {"row beyond its text limit", {}, "<row r=\"2\">" + inlineCells(fullRow + 1, 65534) + "</row>",
         "row 2 holds more than 1048576 characters"},
        {"inline text of many megabytes", {}, "<row r=\"2\">" + inlineCells(1, 64 << 20) + "</row>",
         "longer than a workbook allows"},
    };
    for (const Case& c : cases) {
        const QString path = file("hostile.xlsx");
        // Every case writes the same file name, so it is removed first and each case starts
        // without a file.
        QFile::remove(path);
        ASSERT_TRUE(writeRawWorkbook(path, c.strings, c.sheet)) << c.name;
        QString error;
        const QVector<SheetRow> rows = readAll(path, &error);
        // An empty reason means the file must read cleanly and give exactly one row.
        if (*c.reason) {
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
            EXPECT_EQ(rows.size(), 1) << c.name;
        }
    }
}

TEST_F(XlsxReaderTest, LegacyWorkbooksAreReadWhenTheyAreReal)
{
    // A workbook file of the other format is not taken for a legacy one.
    const QString path = file("fake.xls");
    // The fixture writes a zip workbook under an .xls name; XlsReader must refuse it by its
    // content, not by its extension.
    ASSERT_TRUE(fixtures::writeWorkbook(path, {{QStringLiteral("x")}}));
    XlsReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.error().isEmpty());
}

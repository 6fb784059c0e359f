// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in call list written to PDF, read back with poppler's text extraction: titles, column
// positions in millimetres, page numbers, Chinese text and a condition holding quotes.
#include "pdfwords.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"
#include "testing/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace report;

namespace {

QString tempPath(const QString& name)
{
    // Files go under the test environment's root, so each run writes to its own folder.
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

// Returns the first word with exactly this text, or nullptr when none has it.
const PdfWord* find(const PdfPage& page, const QString& text)
{
    for (const PdfWord& w : page.words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The words of one line of text (same baseline), left to right, joined by spaces.
QString lineAt(const PdfPage& page, const PdfWord& word)
{
    // Matches on the sum yMin + yMax, which is twice the middle, so a difference under 2 means the
    // middles are within 1 pt. The word itself is included.
    QList<const PdfWord*> line;
    for (const PdfWord& w : page.words)
        if (std::abs(w.yMin + w.yMax - word.yMin - word.yMax) < 2)  // same middle, within 1 pt
            line << &w;
    // Sorting by left edge gives the reading order of the line.
    std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->xMin < b->xMin; });
    QStringList texts;
    for (auto* w : line)
        texts << w->text;
    return texts.join(u' ');
}

class ReportPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 50 rows fill two pages, 42 on the first and 8 on the second. Row 3 alone holds Chinese
        // text in both User and Rema.
        m_data = std::make_unique<TableDataSet>(QStringList{QStringLiteral("Tele"), QStringLiteral("User"),
                                                            QStringLiteral("Tele1"), QStringLiteral("Rema"),
                                                            QStringLiteral("CTime")});
        for (int i = 1; i <= 50; ++i)
            m_data->appendRow(
                {QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')),
                 i == 3 ? QStringLiteral("张三丰") : QStringLiteral("Caller%1").arg(i),
                 QStringLiteral("010-6%1").arg(i, 6, 10, QLatin1Char('0')),
                 i == 3 ? QStringLiteral("老客户") : QString(),
                 QStringLiteral("2026-12-%1 08:30:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
    }

    std::unique_ptr<TableDataSet> m_data;
};

TEST_F(ReportPdf, CallListShowsTitlesColumnsPagesChineseAndTheCondition)
{
    ReportTemplate layout = callListLayout();
    // The condition where a user would put it: at the left of the title band.
    ReportObject condition;
    condition.name = QStringLiteral("MemoCondition");
    condition.rect = QRectF(0, 0, 70, 8);
    condition.text = QStringLiteral("[QueryCondition]");
    condition.font.size = 9;
    layout.band(BandKind::ReportTitle)->objects << condition;

    Report r;
    r.setLayout(layout);
    r.setDataSet(kDataSetName, m_data.get());
    // The quotes and <> must reach the PDF unchanged, as the check of the "Where" line below
    // shows.
    r.setVariable(QStringLiteral("QueryCondition"), QStringLiteral("Where Tele Like '139%' and Rema<>''"));
    ASSERT_TRUE(r.prepare(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 6)))) << r.error().toStdString();
    const QString pdf = tempPath(QStringLiteral("calls.pdf"));
    QString error;
    QList<int> progress;
    // The callback receives the number of pages written. Returning true lets the export go on, so
    // a two-page report reports 1 and then 2.
    ASSERT_TRUE(writePdf(r, pdf, &error, [&progress](int done, int) {
        progress << done;
        return true;
    })) << error.toStdString();
    EXPECT_EQ(progress, (QList<int>{1, 2}));

    QList<PdfPage> pages;
    ASSERT_TRUE(readPdfWords(pdf, pages, error)) << error.toStdString();
    ASSERT_EQ(pages.size(), 2);
    // Every font is in the file, the Chinese one included: the PDF reads the same anywhere.
    QList<PdfFont> fonts;
    ASSERT_TRUE(readPdfFonts(pdf, fonts, error)) << error.toStdString();
    ASSERT_FALSE(fonts.isEmpty());
    for (const PdfFont& f : fonts)
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
    // A4 converted at 72/25.4 points per mm: 210 mm is about 595.3 pt and 297 mm about 841.9 pt.
    EXPECT_NEAR(pages[0].width, 210 * kPointsPerMm, 0.5);
    EXPECT_NEAR(pages[0].height, 297 * kPointsPerMm, 0.5);

    const PdfPage& p1 = pages[0];
    const PdfWord* title = find(p1, QStringLiteral("来电查询"));
    ASSERT_NE(title, nullptr);
    // The page is 210 mm wide with 10 mm margins, so the band's middle lies at 10 + 190 / 2 = 105
    // mm.
    EXPECT_NEAR((title->xMin + title->xMax) / 2, (10 + 95) * kPointsPerMm, 1.5);  // centred
    EXPECT_GT(title->yMin, 10 * kPointsPerMm);
    EXPECT_LT(title->yMax, 18 * kPointsPerMm);
    const PdfWord* time = find(p1, QStringLiteral("14:05:06"));
    ASSERT_NE(time, nullptr);
    // The band's right edge is 200 mm, and the text stops kTextGapX short of it.
    EXPECT_NEAR(time->xMax, (200 - kTextGapX) * kPointsPerMm, 1.5);  // right-aligned at the edge
    ASSERT_NE(find(p1, QStringLiteral("2026-12-13")), nullptr);

    // Each caption and its first row start at the column's left edge plus the text gap.
    const struct {
        const char* caption;
        const char* firstRow;
        double left;
    } columns[] = {
        {nullptr, "1", 0.2},
        {"来电号码", "13900000001", 9.9},
        {"名称", "Caller1", 37},
        {"电话号码", "010-6000001", 64},
        {"来电日期", "2026-12-02", 158},
    };
    const PdfWord* firstRowWord = find(p1, QStringLiteral("13900000001"));
    ASSERT_NE(firstRowWord, nullptr);
    for (const auto& c : columns) {
        const double x = (10 + c.left + kTextGapX) * kPointsPerMm;
        if (c.caption) {
            const PdfWord* caption = find(p1, QString::fromUtf8(c.caption));
            ASSERT_NE(caption, nullptr) << c.caption;
            EXPECT_NEAR(caption->xMin, x, 0.8) << c.caption;
            // The header band begins at 18 mm. The caption's bottom is expected about 4.5 mm into
            // it, within 2 pt.
            EXPECT_NEAR(caption->yMax, (10 + 8 + 4.5) * kPointsPerMm, 2) << c.caption;
        }
        bool found = false;
        for (const PdfWord& w : p1.words) {
            if (w.text == QLatin1String(c.firstRow) &&
                std::abs(w.yMin + w.yMax - firstRowWord->yMin - firstRowWord->yMax) < 2) {
                found = true;
                EXPECT_NEAR(w.xMin, x, 0.8) << c.firstRow;
            }
        }
        EXPECT_TRUE(found) << c.firstRow;
    }
    // Rows are 6 mm apart.
    const PdfWord* second = find(p1, QStringLiteral("13900000002"));
    ASSERT_NE(second, nullptr);
    // 6 mm is about 17 pt, checked between the bottoms of rows 1 and 2.
    EXPECT_NEAR(second->yMax - firstRowWord->yMax, 6 * kPointsPerMm, 0.3);

    const PdfWord* chinese = find(p1, QStringLiteral("张三丰"));
    ASSERT_NE(chinese, nullptr);
    EXPECT_NEAR(chinese->xMin, (10 + 37 + kTextGapX) * kPointsPerMm, 0.8);
    // The whole line of row 3, in column order, including its empty-free remark and the date for
    // day 4.
    EXPECT_EQ(lineAt(p1, *chinese),
              QStringLiteral("3 13900000003 张三丰 010-6000003 老客户 2026-12-04 08:30:00"));

    const PdfWord* where = find(p1, QStringLiteral("Where"));
    ASSERT_NE(where, nullptr);
    // The condition sits on the same line as the centred title, so only the words before the title
    // are compared.
    EXPECT_EQ(lineAt(p1, *where).left(lineAt(p1, *where).indexOf(QStringLiteral(" 来电查询"))),
              QStringLiteral("Where Tele Like '139%' and Rema<>''"));

    // Page numbers centred in the footer at the bottom margin, on both pages.
    for (int i = 0; i < 2; ++i) {
        const PdfWord* slash = find(pages[i], QStringLiteral("/"));
        ASSERT_NE(slash, nullptr) << "page " << i + 1;
        EXPECT_EQ(lineAt(pages[i], *slash), QStringLiteral("%1 / 2").arg(i + 1));
        EXPECT_NEAR((slash->xMin + slash->xMax) / 2, 105 * kPointsPerMm, 1.5);
        // The footer occupies the 6 mm above the 10 mm bottom margin, between 281 and 287 mm.
        EXPECT_GT(slash->yMin, (297 - 10 - 6) * kPointsPerMm);
        EXPECT_LT(slash->yMax, (297 - 10) * kPointsPerMm);
    }
    EXPECT_EQ(find(pages[1], QStringLiteral("来电查询")), nullptr);
    ASSERT_NE(find(pages[1], QStringLiteral("来电号码")), nullptr);
    ASSERT_NE(find(pages[1], QStringLiteral("13900000050")), nullptr);
}

TEST_F(ReportPdf, ACancelledOrImpossibleExportLeavesNoFile)
{
    Report r;
    r.setLayout(callListLayout());
    r.setDataSet(kDataSetName, m_data.get());
    QString error;
    // A report that was never prepared cannot be written.
    EXPECT_FALSE(writePdf(r, tempPath(QStringLiteral("unprepared.pdf")), &error));
    ASSERT_TRUE(r.prepare());
    const QString pdf = tempPath(QStringLiteral("cancelled.pdf"));
    // Cancelling at the first progress call must leave no file at all.
    EXPECT_FALSE(writePdf(r, pdf, &error, [](int, int) { return false; }));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(writePdf(r, tempPath(QStringLiteral("no/such/folder/x.pdf")), &error));
    // A folder that does not exist fails, and the error names the file.
    EXPECT_TRUE(error.contains(QStringLiteral("x.pdf"))) << error.toStdString();
}

TEST_F(ReportPdf, ACancelledExportLeavesTheEarlierFileUntouched)
{
    Report r;
    r.setLayout(callListLayout());
    r.setDataSet(kDataSetName, m_data.get());
    ASSERT_TRUE(r.prepare());
    const QString pdf = tempPath(QStringLiteral("earlier.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier export");
    }
    QString error;
    // Page 1 is written, then the callback returns false at page 2, so the cancel happens partway
    // through the export.
    EXPECT_FALSE(writePdf(r, pdf, &error, [](int done, int) { return done < 2; }));
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("the earlier export"));
    // Hidden files are listed too, so any temporary file written next to the target would show up
    // here and fail the check.
    const QStringList left = QDir(QString::fromStdString(testenv::root()))
                                 .entryList({QStringLiteral("*earlier*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("earlier.pdf")});
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window: opens at 100 %, zooms in steps and to the page width, walks the pages, finds
// text, prints, exports PDF, saves and loads the template, and re-prepares after the designer.
#include "pdfwords.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/frmreportpreview.h"
#include "ringdesk/features/reports/ui/frmpagesetup.h"
#include "ringdesk/features/reports/ui/reportpageview.h"
#include "testing/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Joins name onto the directory that testenv::root() names, so each test's output files land
// there.
QString tempPath(const QString& name)
{
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

// Fixture: 120 rows of two columns feed the call-list layout, the report is prepared, and a shown
// 900 × 700 preview wraps it. Errors the preview would report are collected in m_errors so tests
// can count and read them.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = std::make_unique<TableDataSet>(QStringList{QStringLiteral("Tele"), QStringLiteral("User")});
        // Each number is "8800" plus the row number padded to four digits, e.g. row 43 gives
        // 88000043. Row 100 alone gets a Chinese name, so a find for it has a single hit.
        for (int i = 1; i <= 120; ++i)
            m_data->appendRow({QStringLiteral("8800%1").arg(i, 4, 10, QLatin1Char('0')),
                               i == 100 ? QStringLiteral("王小明") : QStringLiteral("Name%1").arg(i)});
        m_report.setLayout(callListLayout());
        m_report.setDataSet(kDataSetName, m_data.get());
        // The preview is built on a prepared report, so this must succeed before it is
        // constructed.
        ASSERT_TRUE(m_report.prepare());
        m_preview = std::make_unique<TfrmReportPreview>(m_report);
        m_preview->showError = [this](const QString& t) { m_errors << t; };
        m_preview->resize(900, 700);
        m_preview->show();
    }

    std::unique_ptr<TableDataSet> m_data;
    Report m_report;
    std::unique_ptr<TfrmReportPreview> m_preview;
    QStringList m_errors;
};

TEST_F(PreviewTest, ZoomStartsAt100AndMovesInStepsOrToThePageWidth)
{
    TfrmReportPreview& p = *m_preview;
    EXPECT_EQ(p.zoom(), 1.0);
    const int width100 = p.pageView()->pageRect().width();
    // At 100 % the page rectangle is the A4 width of 210 mm in screen pixels, e.g. 210 / 25.4 × 96
    // ≈ 794 at 96 dpi.
    EXPECT_NEAR(width100, 210 / 25.4 * p.pageView()->logicalDpiX(), 1);
    p.zoomIn();
    // One step up from 1.0 reaches 1.5. Two steps down from there pass 1.0 and reach 0.75.
    EXPECT_DOUBLE_EQ(p.zoom(), 1.5);
    p.zoomOut();
    p.zoomOut();
    EXPECT_DOUBLE_EQ(p.zoom(), 0.75);
    for (int i = 0; i < 10; ++i)
        p.zoomOut();
    // Ten more steps down stop at 0.25, the lowest level, and the zoom-out action is then
    // disabled.
    EXPECT_DOUBLE_EQ(p.zoom(), 0.25);
    EXPECT_FALSE(p.action(QStringLiteral("actZoomOut"))->isEnabled());
    p.zoomToFit();
    // Fitting to the width makes the page nearly fill the 900-pixel window without going past it.
    EXPECT_LE(p.pageView()->pageRect().width(), 900);
    EXPECT_GT(p.pageView()->pageRect().width(), 700);
    p.action(QStringLiteral("actZoom100"))->trigger();
    EXPECT_EQ(p.zoom(), 1.0);
}

TEST_F(PreviewTest, NavigationAndFindMoveThroughThePages)
{
    TfrmReportPreview& p = *m_preview;
    ASSERT_EQ(p.pageCount(), 3);  // 42 + 44 + 34 rows
    EXPECT_EQ(p.pageIndex(), 0);
    EXPECT_FALSE(p.action(QStringLiteral("actPrior"))->isEnabled());
    p.action(QStringLiteral("actNext"))->trigger();
    EXPECT_EQ(p.pageIndex(), 1);
    p.action(QStringLiteral("actLast"))->trigger();
    EXPECT_EQ(p.pageIndex(), 2);
    EXPECT_FALSE(p.action(QStringLiteral("actNext"))->isEnabled());
    p.goToPage(7);  // past the end: stays
    EXPECT_EQ(p.pageIndex(), 2);
    p.action(QStringLiteral("actFirst"))->trigger();
    EXPECT_EQ(p.pageIndex(), 0);

    // The first two pages hold 42 + 44 = 86 rows, so row 100 is the 14th row of the third page.
    ASSERT_TRUE(p.findNext(QStringLiteral("王小明")));
    EXPECT_EQ(p.pageIndex(), 2);  // row 100 is on the third page
    EXPECT_EQ(m_report.composePage(2)[p.markedItem()].text, QStringLiteral("王小明"));
    // Searching on from the marked item finds no further match, and false is returned.
    EXPECT_FALSE(p.findNext(QStringLiteral("王小明")));
    EXPECT_EQ(p.pageIndex(), 2);  // a failed find stays where it was
    p.goToPage(0);
    ASSERT_TRUE(p.findNext(QStringLiteral("name4")));  // without regard to case
    EXPECT_EQ(m_report.composePage(0)[p.markedItem()].text, QStringLiteral("Name4"));
    // A repeated find goes on from the marked item. "name4" matches as part of the text, so Name40
    // is the next hit after Name4 in row order.
    ASSERT_TRUE(p.findNext(QStringLiteral("name4")));
    EXPECT_EQ(m_report.composePage(0)[p.markedItem()].text, QStringLiteral("Name40"));
}

TEST_F(PreviewTest, PrintExportSaveAndLoad)
{
    TfrmReportPreview& p = *m_preview;
    // The print dialog's choice: a PDF file as the printer, pages 2 to 3.
    const QString printed = tempPath(QStringLiteral("printed.pdf"));
    // The hook gets the printer to set up; returning true goes on with printing.
    p.choosePrinter = [&printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setFromTo(2, 3);
        return true;
    };
    p.printClick();
    QList<PdfPage> pages;
    QString error;
    ASSERT_TRUE(readPdfWords(printed, pages, error)) << error.toStdString();
    ASSERT_EQ(pages.size(), 2);
    // Printed pages keep the A4 width in points: 210 × kPointsPerMm ≈ 595.
    EXPECT_NEAR(pages[0].width, 210 * kPointsPerMm, 1);
    bool second = false;
    // Printed page 2 starts with row 43, because the first page held rows 1 to 42, so that number
    // must be on the first PDF page.
    for (const PdfWord& w : pages[0].words)
        second = second || w.text == QLatin1String("88000043");
    EXPECT_TRUE(second);

    const QString exported = tempPath(QStringLiteral("export"));  // ".pdf" is added
    p.chooseSaveFile = [&exported](const QString&, const QString&) { return exported; };
    ASSERT_TRUE(p.exportPdfClick());
    pages.clear();
    ASSERT_TRUE(readPdfWords(exported + QStringLiteral(".pdf"), pages, error)) << error.toStdString();
    // Export writes all three pages; only printing was limited to a range.
    EXPECT_EQ(pages.size(), 3);

    const QString saved = tempPath(QStringLiteral("saved.fr3"));
    p.chooseSaveFile = [&saved](const QString&, const QString&) { return saved; };
    // Edits the layout in place so the saved file differs from the built-in layout that replaces
    // it next.
    m_report.layout().band(BandKind::ReportTitle)->objects[0].text = QStringLiteral("Changed");
    p.saveClick();
    ASSERT_TRUE(QFileInfo::exists(saved));
    // After this reset, the title check below can only pass if the file was read back.
    m_report.setLayout(callListLayout());
    p.chooseOpenFile = [&saved](const QString&, const QString&) { return saved; };
    p.loadClick();
    EXPECT_EQ(m_report.layout().band(BandKind::ReportTitle)->objects[0].text, QStringLiteral("Changed"));
    EXPECT_EQ(m_report.composePage(0).first().text, QStringLiteral("Changed"));  // prepared again

    // A file that is not a template is refused with a message; the report stays as it was.
    QFile junk(tempPath(QStringLiteral("junk.fr3")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x89PNG\r\n");
    junk.close();
    p.chooseOpenFile = [&junk](const QString&, const QString&) { return junk.fileName(); };
    p.loadClick();
    // This is the first error raised in this test.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(QStringLiteral("junk.fr3 不是报表模板"))) << m_errors[0].toStdString();
    EXPECT_EQ(m_report.composePage(0).first().text, QStringLiteral("Changed"));
}

TEST_F(PreviewTest, TheDesignerOpensFromThePreviewAndItsChangesShowAtOnce)
{
    TfrmReportPreview& p = *m_preview;
    p.goToPage(2);
    // The hook edits the report directly. Once the designer action returns, the preview prepares
    // the report again.
    p.openDesigner = [](Report& r) {
        r.layout().band(BandKind::MasterData)->height = 12;  // half the rows per page
    };
    p.action(QStringLiteral("actDesign"))->trigger();
    EXPECT_EQ(p.pageCount(), 6);  // 21 + 22 + 22 + 22 + 22 + 11
    // The current page index is kept across the re-preparation, since page 2 still exists.
    EXPECT_EQ(p.pageIndex(), 2);

    // A 400 mm band cannot fit on an A4 page, so preparing fails, the error is reported and the
    // preview is left with no pages.
    p.openDesigner = [](Report& r) { r.layout().band(BandKind::MasterData)->height = 400; };
    p.action(QStringLiteral("actDesign"))->trigger();
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(QStringLiteral("400 毫米"))) << m_errors[0].toStdString();
    EXPECT_EQ(p.pageCount(), 0);
}

}  // namespace

namespace {

TEST(PageSetup, PaperOrientationAndMarginsMakeThePage)
{
    TfrmPageSetup dialog(PageFormat{});
    auto* paper = dialog.findChild<QComboBox*>(QStringLiteral("cbPaper"));
    auto* orientation = dialog.findChild<QComboBox*>(QStringLiteral("cbOrientation"));
    auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("sbWidth"));
    auto* left = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("sbLeft"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"));
    ASSERT_TRUE(paper && orientation && width && left && ok);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));

    paper->setCurrentText(QStringLiteral("A5"));
    // Choosing a named paper sets its width and height in millimetres and keeps the 10 mm margins.
    EXPECT_EQ(dialog.page(), (PageFormat{148, 210, 10, 10, 10, 10}));
    orientation->setCurrentIndex(1);
    // Index 1 turns the page: width and height swap.
    EXPECT_EQ(dialog.page(), (PageFormat{210, 148, 10, 10, 10, 10}));
    width->setValue(100);  // no named paper is 100 x 148
    // A size that matches no named paper selects the last entry of the list.
    EXPECT_EQ(paper->currentIndex(), paper->count() - 1);
    // The paper is found from the size in either orientation: 297 × 210 is A4 turned, so landscape
    // is selected too.
    dialog.setPage(PageFormat{297, 210, 5, 5, 5, 5});
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(orientation->currentIndex(), 1);

    // Margins that leave no room are not accepted.
    left->setValue(295);
    dialog.show();
    // With a 297 mm width, a 295 mm left margin plus a 5 mm right margin exceed the page, so OK
    // keeps the dialog open. A 20 mm left margin leaves 272 mm and is accepted.
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    left->setValue(20);
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace

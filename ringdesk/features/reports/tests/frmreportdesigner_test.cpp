// SPDX-License-Identifier: GPL-3.0-or-later
// The designer, driven through its model and its canvas: edits, undo, saving to the template path
// (its folder created), and a saved template that loads back and renders the same text boxes.
#include "pdfwords.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"
#include "ringdesk/features/reports/ui/designercanvas.h"
#include "ringdesk/features/reports/ui/frmreportdesigner.h"
#include "testing/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace report;

namespace {

// The name is appended directly to the application folder's string, with no separator added.
QString appPath(const QString& name)
{
    return QString::fromStdString(testenv::appDir()) + name;
}

// Two rows. The second has an apostrophe in its name and an empty remark, to test quoting and
// empty values.
TableDataSet contacts()
{
    return TableDataSet(
        {QStringLiteral("User"), QStringLiteral("Tele1"), QStringLiteral("Rema"), QStringLiteral("Grp")},
        {{QStringLiteral("李四"), QStringLiteral("021-5555"), QStringLiteral("VIP"), QStringLiteral("客户")},
         {QStringLiteral("Wang's Shop"), QStringLiteral("0755-1"), QString(), QStringLiteral("供应商")}});
}

// A fixed preparation time keeps date and time values the same for both reports. The words of all
// pages are concatenated in page order, so the lists can be compared index by index.
QList<PdfWord> renderedWords(Report& report, const QString& pdf)
{
    QString error;
    EXPECT_TRUE(report.prepare(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))) << report.error().toStdString();
    EXPECT_TRUE(writePdf(report, pdf, &error)) << error.toStdString();
    QList<PdfPage> pages;
    EXPECT_TRUE(readPdfWords(pdf, pages, error)) << error.toStdString();
    QList<PdfWord> words;
    for (const PdfPage& p : pages)
        words += p.words;
    return words;
}

TEST(ReportDesigner, SavedDesignLoadsBackAndRendersTheSameTextBoxes)
{
    // Starts with no Report folder, so the save must create it.
    QDir(appPath(QStringLiteral("Report"))).removeRecursively();
    TableDataSet data = contacts();
    Report report;
    report.setLayout(contactListLayout());
    report.setFileName(appPath(QStringLiteral("Report/Users.fr3")));
    report.setDataSet(kDataSetName, &data);
    // The value contains quotes and a percent sign, which must come through to the rendered text.
    report.setVariable(QStringLiteral("查询条件"), QStringLiteral(" Where [User] Like '李%'"));

    TfrmReportDesigner designer(report, data.fieldNames());
    TemplateEditor& e = designer.editor();
    // The condition under the title, a framed right-aligned field, a moved caption, a taller row.
    const int title = e.bandIndex(BandKind::ReportTitle);
    const int rows = e.bandIndex(BandKind::MasterData);
    // The new object is selected and empty. insertItem then appends to it, which leaves exactly
    // the inserted expression as its text.
    ObjectRef condition = e.addText(title, QPointF(0, 0));
    designer.insertItem(QStringLiteral("[查询条件]"));
    EXPECT_EQ(e.object(condition)->text, QStringLiteral("[查询条件]"));
    e.setObjectRect(condition, QRectF(0, 0, 60, 8));
    // An empty ObjectRef has band and object set to -1, so this clears the selection.
    e.select({});
    designer.canvas()->setCurrentBand(rows);
    // The object covering x = 160 mm in the data row of the contact list layout.
    const ObjectRef grp = designer.editor().objectAt(rows, QPointF(160, 3));
    ASSERT_TRUE(grp.valid());
    e.select(grp);
    designer.showSelection();
    e.setFrame(grp, FrameAll, 0.3);
    e.setAlignment(grp, HAlign::Right, VAlign::Center);
    e.setBandHeight(rows, 8);
    const ObjectRef caption = e.objectAt(e.bandIndex(BandKind::PageHeader), QPointF(15, 3));
    ASSERT_TRUE(caption.valid());
    // Both moves change the same property of one object and so form one undo step: left goes from
    // 14 to 16 to 17, and a single undo returns it to 14.
    e.moveObject(caption, 2, 0);
    e.moveObject(caption, 1, 0);  // one step with the move before
    EXPECT_DOUBLE_EQ(e.object(caption)->rect.left(), 17);
    e.undo();
    EXPECT_DOUBLE_EQ(e.object(caption)->rect.left(), 14);
    // The final left is 14 + 3 = 17 mm, which the rendered caption is checked against below.
    e.moveObject(caption, 3, 0);

    // Saving writes to the report's file name, clears the modified flag and hands the layout to
    // the report, which the next checks confirm.
    ASSERT_TRUE(designer.saveClick());
    ASSERT_TRUE(QFileInfo::exists(appPath(QStringLiteral("Report/Users.fr3"))));
    EXPECT_FALSE(e.isModified());
    const ReportTemplate designed = e.layout();
    designer.close();
    EXPECT_EQ(report.layout(), designed);

    Report loaded;
    // The loaded report starts from the built-in layout, so matching the design proves the file
    // replaced it.
    loaded.setLayout(contactListLayout());
    ASSERT_EQ(loaded.loadFromFile(appPath(QStringLiteral("Report/Users.fr3"))), Report::LoadResult::Loaded);
    EXPECT_EQ(loaded.layout(), designed);
    loaded.setDataSet(kDataSetName, &data);
    loaded.setVariable(QStringLiteral("查询条件"), QStringLiteral(" Where [User] Like '李%'"));

    const QList<PdfWord> before =
        renderedWords(report, QString::fromStdString(testenv::root()) + "/designed.pdf");
    const QList<PdfWord> after =
        renderedWords(loaded, QString::fromStdString(testenv::root()) + "/loaded.pdf");
    // Both reports must render the same words in the same order and at the same place, within 0.01
    // points.
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].text, after[i].text);
        EXPECT_NEAR(before[i].xMin, after[i].xMin, 0.01);
        EXPECT_NEAR(before[i].yMin, after[i].yMin, 0.01);
    }
    const auto find = [&after](const QString& text) -> const PdfWord* {
        for (const PdfWord& w : after)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    ASSERT_NE(find(QStringLiteral("'李%'")), nullptr);  // the condition with its quotes
    const PdfWord* moved = find(QStringLiteral("名称"));
    ASSERT_NE(moved, nullptr);
    // The caption's final 17 mm band position, plus the 10 mm offset and the text gap, converted
    // to points.
    EXPECT_NEAR(moved->xMin, (10 + 17 + kTextGapX) * kPointsPerMm, 0.8);
    const PdfWord* group = find(QStringLiteral("供应商"));
    ASSERT_NE(group, nullptr);
    // The field box spans 158 to 188 mm. Right alignment puts the word's right edge one text gap
    // inside its right end.
    EXPECT_NEAR(group->xMax, (10 + 158 + 30 - kTextGapX) * kPointsPerMm, 1);  // right-aligned
}

TEST(ReportDesigner, MouseAndKeysMoveResizeAndDeleteObjects)
{
    Report report;
    report.setLayout(callListLayout());
    TfrmReportDesigner designer(report, {});
    designer.show();
    DesignerCanvas* canvas = designer.canvas();
    TemplateEditor& e = designer.editor();
    const int header = e.bandIndex(BandKind::PageHeader);
    const ObjectRef caption = e.objectAt(header, QPointF(40, 3));  // "名称" at 37 mm
    ASSERT_TRUE(caption.valid());
    const QRectF start = e.object(caption)->rect;

    const auto send = [canvas](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // A move event carries no triggering button, only the buttons held. Press and release name
        // the left button.
        QMouseEvent ev(type, at, canvas->mapToGlobal(at),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &ev);
    };
    // A press at the middle of the object's drawn rectangle selects it and starts a move.
    const QPointF grab = canvas->objectRect(caption).center();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    EXPECT_EQ(e.selection(), caption);
    // Ten millimetres on the canvas is 10 × scale pixels. The 0.51 tolerance allows for rounding
    // when the pixel position is turned back into millimetres.
    send(QEvent::MouseMove, grab + QPointF(10 * canvas->scale(), 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPointF(10 * canvas->scale(), 0), Qt::NoButton);
    EXPECT_NEAR(e.object(caption)->rect.left(), start.left() + 10, 0.51);

    // The corner handle resizes.
    const QPointF corner = canvas->objectRect(caption).bottomRight();
    // A press on the bottom-right corner grabs the resize handle, so the same drag changes the
    // width instead of the position.
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    send(QEvent::MouseMove, corner + QPointF(5 * canvas->scale(), 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner + QPointF(5 * canvas->scale(), 0), Qt::NoButton);
    EXPECT_NEAR(e.object(caption)->rect.width(), start.width() + 5, 0.51);

    const QRectF afterMouse = e.object(caption)->rect;
    // As checked below: an arrow alone moves 1 mm, Ctrl with an arrow moves 0.1 mm, and Shift with
    // an arrow resizes by 1 mm.
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(e.object(caption)->rect.left(), afterMouse.left() - 1, 1e-9);
    EXPECT_NEAR(e.object(caption)->rect.top(), afterMouse.top() + 0.1, 1e-9);
    EXPECT_NEAR(e.object(caption)->rect.width(), afterMouse.width() + 1, 1e-9);
    // Never past the band's left edge.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(canvas, Qt::Key_Left);
    // Sixty presses are more than the caption's left position, so the clamp into the band must
    // stop it at 0.
    EXPECT_EQ(e.object(caption)->rect.left(), 0);

    const QString text = e.object(caption)->text;
    const qsizetype count = e.layout().bands[header].objects.size();
    // Deleting also clears the selection.
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(e.layout().bands[header].objects.size(), count - 1);
    EXPECT_FALSE(e.selection().valid());
    // The undo restores the object at its old index, so the old ObjectRef points to it again.
    designer.action(QStringLiteral("actUndo"))->trigger();
    ASSERT_EQ(e.layout().bands[header].objects.size(), count);
    EXPECT_EQ(e.object(caption)->text, text);

    // Unsaved edits: Cancel keeps the window open, No closes it and the report takes the edits.
    designer.askSave = [] { return int(QMessageBox::Cancel); };
    designer.reject();
    EXPECT_TRUE(designer.isVisible());
    designer.askSave = [] { return int(QMessageBox::No); };
    designer.reject();
    EXPECT_FALSE(designer.isVisible());
    EXPECT_EQ(report.layout(), e.layout());
}

TEST(ReportDesigner, PropertyPanelBandsAndInsertionsEditTheTemplate)
{
    Report report;
    report.setLayout(emptyLayout());  // the main window's empty report: no bands yet
    // Field names are given without a data set. The list then offers expressions built from them,
    // along with the system values.
    TfrmReportDesigner designer(report, {QStringLiteral("Tele1"), QStringLiteral("User")});
    TemplateEditor& e = designer.editor();
    QStringList offered;
    for (int i = 0; i < designer.insertList()->count(); ++i)
        offered << designer.insertList()->item(i)->text();
    EXPECT_TRUE(offered.contains(QStringLiteral("[frxDBDataset1.\"Tele1\"]")));
    EXPECT_TRUE(offered.contains(QStringLiteral("[TotalPages#]")));

    designer.addBand(BandKind::PageFooter);
    designer.addBand(BandKind::ReportTitle);
    // The second title band is refused, so two bands remain, sorted into page order whatever the
    // order they were added in.
    designer.addBand(BandKind::ReportTitle);  // one of each kind
    ASSERT_EQ(e.layout().bands.size(), 2);
    EXPECT_EQ(e.layout().bands[0].kind, BandKind::ReportTitle);  // kept in page order
    EXPECT_EQ(e.layout().bands[1].kind, BandKind::PageFooter);

    designer.insertItem(QStringLiteral("[TeleNo]"));  // a new text in the current band
    const ObjectRef added = e.selection();
    ASSERT_TRUE(added.valid());
    EXPECT_EQ(e.object(added)->text, QStringLiteral("[TeleNo]"));
    designer.showSelection();

    auto* size = designer.findChild<QDoubleSpinBox*>(QStringLiteral("sbSize"));
    auto* bold = designer.findChild<QCheckBox*>(QStringLiteral("chkBold"));
    auto* halign = designer.findChild<QComboBox*>(QStringLiteral("cbHAlign"));
    auto* width = designer.findChild<QDoubleSpinBox*>(QStringLiteral("sbWidth"));
    auto* frameTop = designer.findChild<QCheckBox*>(QStringLiteral("chkFrameTop"));
    auto* bandHeight = designer.findChild<QDoubleSpinBox*>(QStringLiteral("sbBandHeight"));
    ASSERT_TRUE(size && bold && halign && width && frameTop && bandHeight);
    // Each widget changes a different property, so every change is its own undo step.
    size->setValue(14);
    bold->setChecked(true);
    halign->setCurrentIndex(int(HAlign::Center));
    width->setValue(80);
    frameTop->setChecked(true);
    const double oldHeight = e.layout().bands[added.band].height;
    bandHeight->setValue(12);
    const ReportObject& o = *e.object(added);
    EXPECT_EQ(o.font.family, QStringLiteral("Arial"));  // not the installed substitute's name
    EXPECT_EQ(o.font.size, 14);
    EXPECT_TRUE(o.font.bold);
    EXPECT_EQ(o.hAlign, HAlign::Center);
    EXPECT_EQ(o.rect.width(), 80);
    EXPECT_EQ(o.frame, int(FrameTop));
    EXPECT_EQ(e.layout().bands[added.band].height, 12);
    // Each property was one step: undo walks them back in order.
    e.undo();
    EXPECT_EQ(e.layout().bands[added.band].height, oldHeight);
    e.undo();
    EXPECT_EQ(e.object(added)->frame, 0);
    EXPECT_EQ(e.object(added)->rect.width(), 80);

    // An expression dragged from the list onto a band becomes a text where it is dropped.
    QMimeData* dragged =
        designer.insertList()->model()->mimeData({designer.insertList()->model()->index(0, 0)});
    ASSERT_TRUE(dragged->hasText());
    DesignerCanvas* canvas = designer.canvas();
    const int footer = e.bandIndex(BandKind::PageFooter);
    const QPointF at =
        canvas->bandRect(footer).topLeft() + QPointF(20.2 * canvas->scale(), 1 * canvas->scale());
    QDropEvent drop(at, Qt::CopyAction, dragged, Qt::LeftButton, Qt::NoModifier);
    // Straight to the canvas: the application routes drops only while a real drag is running.
    static_cast<QObject*>(canvas)->event(&drop);
    // The drop event does not take ownership of the mime data, so the test deletes it.
    delete dragged;
    ASSERT_EQ(e.layout().bands[footer].objects.size(), 1);
    EXPECT_EQ(e.layout().bands[footer].objects[0].text, QStringLiteral("[frxDBDataset1.\"Tele1\"]"));
    EXPECT_EQ(e.layout().bands[footer].objects[0].rect.topLeft(), QPointF(20, 1));

    // Saving where nothing can be written says so and keeps the edits.
    designer.editor().setModified(true);
    QString shown;
    designer.showError = [&shown](const QString& t) { shown = t; };
    // A folder created at the file's own path leaves nowhere for the file to be written.
    QDir().mkpath(appPath(QStringLiteral("Blocked/Tele.fr3")));
    report.setFileName(appPath(QStringLiteral("Blocked/Tele.fr3")));
    EXPECT_FALSE(designer.saveClick());
    // The message must name the file that could not be written.
    EXPECT_TRUE(shown.contains(QStringLiteral("Tele.fr3"))) << shown.toStdString();
    EXPECT_TRUE(e.isModified());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's model: edits, the undo steps (each a separate copy of the template), bands in page
// order, and objects kept inside their band.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/templateeditor.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(TemplateEditor, UndoStepsAreIndependentCopiesAndBounded)
{
    TemplateEditor e(callListLayout());
    const int header = e.bandIndex(BandKind::PageHeader);
    const ObjectRef a{header, 0};
    const ObjectRef b{header, 1};
    const ReportObject firstA = *e.object(a);
    const ReportObject firstB = *e.object(b);

    e.setText(a, QStringLiteral("A1"));
    e.setText(a, QStringLiteral("A2"));  // typing on in one box: one step
    e.moveObject(b, 5, 0);
    e.setFont(a, FontSpec{QStringLiteral("Serif"), 20, false, true, false});
    ASSERT_TRUE(e.isModified());

    e.undo();
    EXPECT_EQ(e.object(a)->font, firstA.font);
    EXPECT_EQ(e.object(a)->text, QStringLiteral("A2"));
    EXPECT_EQ(e.object(b)->rect.left(), firstB.rect.left() + 5);
    e.undo();
    EXPECT_EQ(e.object(b)->rect, firstB.rect);
    EXPECT_EQ(e.object(a)->text, QStringLiteral("A2"));
    e.undo();
    EXPECT_EQ(*e.object(a), firstA);
    EXPECT_EQ(e.layout(), callListLayout());
    EXPECT_FALSE(e.canUndo());

    // Only the last steps are kept.
    for (int i = 0; i < TemplateEditor::kUndoSteps + 10; ++i)
        e.setFrame(a, i % 2 ? FrameAll : 0, 0.1 * (i % 5));
    int steps = 0;
    while (e.canUndo()) {
        e.undo();
        ++steps;
    }
    EXPECT_EQ(steps, TemplateEditor::kUndoSteps);
}

TEST(TemplateEditor, BandsKeepPageOrderAndObjectsStayInTheirBand)
{
    TemplateEditor e(emptyLayout());
    EXPECT_EQ(e.addBand(BandKind::PageFooter), 0);
    EXPECT_EQ(e.addBand(BandKind::MasterData), 0);
    EXPECT_EQ(e.addBand(BandKind::ReportTitle), 0);
    EXPECT_EQ(e.addBand(BandKind::PageHeader), 1);
    EXPECT_EQ(e.addBand(BandKind::PageHeader), -1);
    QList<BandKind> kinds;
    for (const ReportBand& b : e.layout().bands)
        kinds << b.kind;
    EXPECT_EQ(kinds, (QList<BandKind>{BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData,
                                      BandKind::PageFooter}));
    EXPECT_EQ(e.bandTop(2), 8 + 6);
    EXPECT_EQ(e.bandAt(8 + 6 + 1), 2);
    EXPECT_EQ(e.bandAt(-1), -1);

    const ObjectRef t = e.addText(2, QPointF(185, 0), QStringLiteral("x"));
    EXPECT_EQ(e.object(t)->rect, QRectF(160, 0, 30, 6));  // pushed back inside the 190 mm band
    e.setObjectRect(t, QRectF(-5, -3, 400, 0));
    EXPECT_EQ(e.object(t)->rect, QRectF(0, 0, 190, 1));
    const ObjectRef l = e.addLine(2, QPointF(10, 2));
    EXPECT_EQ(e.object(l)->rect.height(), 0);       // a line may be flat
    EXPECT_EQ(e.objectAt(2, QPointF(30, 2.5)), l);  // grabbed within a millimetre
    EXPECT_NE(e.layout().bands[2].objects[0].name, e.layout().bands[2].objects[1].name);

    // Band heights stay within the page.
    e.setBandHeight(2, 1000);
    EXPECT_EQ(e.layout().bands[2].height, e.layout().page.printableHeight());
    e.removeBand(0);
    EXPECT_EQ(e.layout().bands.size(), 3);
    EXPECT_FALSE(e.selection().valid());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Texts drawn from looked-up glyphs must read back from the PDF as the same words at the same places
// as texts laid out by QPainter::drawText.
#include "pdfwords.h"
#include "ringdesk/features/reports/glyphtexts.h"
#include "ringdesk/features/reports/reportpainter.h"
#include "testing/testenvironment.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Dots per inch of both PDFs. kResolution / 25.4 ≈ 47.24 device units per millimetre is the scale
// handed to paintItems.
constexpr int kResolution = 1200;

QString tempPath(const QString& name)
{
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

// Paints the items onto an A4 PDF with no margins, passing GlyphTexts only when withGlyphs is set.
// The two outputs therefore differ only in how text is drawn. Returns false if the painter cannot
// begin or end.
bool writeItems(const QString& path, const QList<PlacedItem>& items, bool withGlyphs)
{
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    GlyphTexts glyphs(painter);
    paintItems(painter, items, kResolution / 25.4, withGlyphs ? &glyphs : nullptr);
    return painter.end();
}

// Gathers the words of every page and orders them by line, then by left edge.
QList<PdfWord> sortedWords(const QString& path)
{
    QList<PdfPage> pages;
    QString error;
    EXPECT_TRUE(readPdfWords(path, pages, error)) << error.toStdString();
    QList<PdfWord> words;
    for (const PdfPage& p : pages)
        words += p.words;
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        // Rounding yMax groups words on one line even when their bottoms differ by a fraction of a
        // point. Without it, tiny differences between the two files could reorder words and fail
        // the comparison.
        return std::pair(std::round(a.yMax), a.xMin) < std::pair(std::round(b.yMax), b.xMin);
    });
    return words;
}

TEST(GlyphTexts, WordsReadBackAsFromTheTextLayout)
{
    const char* const texts[] = {
        "13900000001",
        "Caller1 AVATAR Tea",
        "张三丰",
        "客户123 回电",
        "2026-12-04 08:30:00",
        "Where Tele Like '139%' and Rema<>''",
        "office flow",
        "1 / 2",
        "Ελληνικά Кириллица",
        "（注）：备注。",
        "a  b ",
        "ÀÉÎõü ß",
    };
    // Each of the three fonts is used with all twelve texts, giving 36 items.
    struct Font {
        double size;
        bool bold, italic;
    } fonts[] = {{9, false, false}, {16, true, false}, {8, false, true}};
    QList<PlacedItem> items;
    double top = 10;
    int n = 0;
    for (const Font& font : fonts) {
        for (const char* text : texts) {
            PlacedItem item;
            item.text = QString::fromUtf8(text);
            item.font.size = font.size;
            item.font.bold = font.bold;
            item.font.italic = font.italic;
            // n counts every item, so the horizontal alignment changes with each item and the
            // vertical one every three items; all nine pairs occur.
            item.hAlign = HAlign(n % 3);
            item.vAlign = VAlign((n / 3) % 3);
            // Text above 10 points gets an 8 mm box, smaller text a 6 mm box. Each box starts 0.5
            // mm below the one before.
            item.rect = QRectF(10, top, 120, font.size > 10 ? 8 : 6);
            items << item;
            top += item.rect.height() + 0.5;
            ++n;
        }
    }
    // Texts wider than their box, clipped to it (a long line number in a narrow column).
    for (const char* text : {"100000", "Caller1234567890", "客户123456", "12 345 678"}) {
        for (HAlign h : {HAlign::Left, HAlign::Center, HAlign::Right}) {
            PlacedItem item;
            item.text = QString::fromUtf8(text);
            item.font.size = 9;
            item.hAlign = h;
            // Each box is 8 mm wide, and the columns are 40 mm apart per alignment value, so the
            // three boxes of a text do not overlap.
            item.rect = QRectF(10 + 40 * int(h), top, 8, 6);
            items << item;
        }
        top += 6.5;
    }
    const QString laidOut = tempPath(QStringLiteral("laidout.pdf"));
    const QString fromGlyphs = tempPath(QStringLiteral("glyphs.pdf"));
    ASSERT_TRUE(writeItems(laidOut, items, false));
    ASSERT_TRUE(writeItems(fromGlyphs, items, true));
    const QList<PdfWord> expected = sortedWords(laidOut);
    const QList<PdfWord> actual = sortedWords(fromGlyphs);
    const auto wordTexts = [](const QList<PdfWord>& words) {
        QStringList all;
        for (const PdfWord& w : words)
            all << w.text;
        return all.join(u'|').toStdString();
    };
    // Comparing the joined texts first gives one readable failure when words are missing or split
    // differently, before the loop indexes both lists by position.
    ASSERT_EQ(wordTexts(actual), wordTexts(expected));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(actual[i].text, expected[i].text);
        // Coordinates are PDF points as pdftotext reports them; the two drawings must agree within
        // 0.1.
        EXPECT_NEAR(actual[i].xMin, expected[i].xMin, 0.1);
        EXPECT_NEAR(actual[i].xMax, expected[i].xMax, 0.1);
        EXPECT_NEAR(actual[i].yMin, expected[i].yMin, 0.1);
        EXPECT_NEAR(actual[i].yMax, expected[i].yMax, 0.1);
    }
}

TEST(GlyphTexts, TextsThatNeedTheLayoutAreLeftToIt)
{
    QPdfWriter writer(tempPath(QStringLiteral("refused.pdf")));
    writer.setResolution(kResolution);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    GlyphTexts glyphs(painter);
    // At 1200 dpi, 4000 × 300 units is about 85 × 6 mm. Only the last text is too long for one
    // line of it.
    const QRectF box(0, 0, 4000, 300);
    const struct {
        const char* text;
        bool fromGlyphs;
    } cases[] = {
        {"13900000001", true},
        {"张三丰", true},
        {"客户123 回电", true},
        {"2026-12-04 08:30:00", true},
        {"（注）：备注", false},  // opens with script-less characters before Chinese
        {"a\nb", false},
        {"e\u0301", false},  // a combining mark
        {"مرحبا", false},    // needs shaping
        {"😀", false},        // outside the basic plane
        {"a very long text that is much wider than the box it is placed in, a very long text", false},
    };
    // add returns true when it takes the text to be drawn from glyphs, and false when the text is
    // left to the normal layout.
    for (const auto& c : cases)
        EXPECT_EQ(glyphs.add(QStringLiteral("k"), font, box, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(c.text)),
                  c.fromGlyphs)
            << c.text;
    // Too wide for the box: clipped on one line where no line can break in it.
    const QRectF narrow(0, 0, 50, 300);
    const auto clipped = [&](const char* text) {
        // The last argument is the clip rectangle. With it, a too-wide text is accepted only when
        // no line break can fall inside it.
        return glyphs.add(QStringLiteral("k"), font, narrow, Qt::AlignLeft, QString::fromUtf8(text), narrow);
    };
    EXPECT_TRUE(clipped("1234567890"));
    EXPECT_TRUE(clipped("Caller1234567890"));
    // A space, a hyphen or a run of Chinese characters allows a break, so these texts are refused.
    EXPECT_FALSE(clipped("12 345 678"));
    EXPECT_FALSE(clipped("010-6000001"));
    EXPECT_FALSE(clipped("客户客户客户"));
    // Without the clip rectangle, the same too-wide text is refused.
    EXPECT_FALSE(glyphs.add(QStringLiteral("k"), font, narrow, Qt::AlignLeft, QStringLiteral("1234567890")));
    glyphs.flush();
}

}  // namespace

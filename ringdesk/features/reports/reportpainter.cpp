// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/reportpainter.h"

#include "common/tranlang.h"
#include "ringdesk/features/reports/glyphtexts.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/templatexml.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QVector>

#include <algorithm>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>

namespace report {

namespace {

// The PDF is drawn at 1200 dots per inch, which is about 47.24 device pixels per millimetre.
constexpr int kPdfResolution = 1200;

// Word wrap is always on, so a text that does not fit on one line wraps inside its box.
int alignmentFlags(const PlacedItem& item)
{
    int flags = 0;
    switch (item.hAlign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (item.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags | Qt::TextWordWrap;
}

}  // namespace

// Items are drawn in list order, so later ones paint over earlier ones. For each item, the text is
// drawn before its frame.
void paintItems(QPainter& painter, const QList<PlacedItem>& items, double pxPerMm, GlyphTexts* glyphs)
{
    const auto px = [pxPerMm](const QRectF& mm) {
        return QRectF(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
    };
    // Without a device, 96 dpi is assumed.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // A page uses a handful of fonts: build each once, with its line height on this device.
    struct PageFont {
        FontSpec spec;
        QString key;
        QFont font;
        qreal lineHeight;
    };
    // Searched linearly by FontSpec. Each entry keeps the glyph key, the built font and its line
    // height, so that each font is measured only once per call.
    QVector<PageFont> fonts;
    for (const PlacedItem& item : items) {
        const QRectF r = px(item.rect);
        // The pen is at least one device pixel wide. Flat caps keep lines and frames from reaching
        // past their end points.
        QPen pen(Qt::black, std::max(item.lineWidth * pxPerMm, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        // A line is the diagonal of its rect and has no text or frame.
        if (item.kind == ObjectKind::Line) {
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        }
        if (!item.text.isEmpty()) {
            auto it = std::find_if(fonts.begin(), fonts.end(),
                                   [&item](const PageFont& f) { return f.spec == item.font; });
            if (it == fonts.end()) {
                QFont font(item.font.family);
                // Points are 1/72 inch whatever the device: scale through the device's own resolution.
                font.setPointSizeF(item.font.size * pxPerMm * 25.4 / dpi);
                font.setBold(item.font.bold);
                font.setItalic(item.font.italic);
                font.setUnderline(item.font.underline);
                // Identifies the font to the glyph cache. The size is written with 17 digits, so
                // that two sizes that differ only slightly do not share a key.
                const QString key = QStringLiteral("%1|%2|%3%4%5")
                                        .arg(item.font.family)
                                        .arg(item.font.size, 0, 'g', 17)
                                        .arg(int(item.font.bold))
                                        .arg(int(item.font.italic))
                                        .arg(int(item.font.underline));
                fonts.append({item.font, key, font, QFontMetricsF(font, painter.device()).height()});
                it = fonts.end() - 1;
            }
            // The text is inset from the box by kTextGapX and kTextGapY on each side, in
            // millimetres, scaled to pixels.
            const QRectF inner = r.adjusted(kTextGapX * pxPerMm, kTextGapY * pxPerMm, -kTextGapX * pxPerMm,
                                            -kTextGapY * pxPerMm);
            // Underlines are drawn by the layout; everything else on one line can come from glyphs.
            const bool drawn = glyphs && !item.font.underline && it->lineHeight <= r.height() &&
                               glyphs->add(it->key, it->font, inner, alignmentFlags(item), item.text, r);
            if (!drawn) {
                painter.setFont(it->font);
                painter.setPen(Qt::black);
                // Most texts fit their box on one line: those need no clipping (which costs in a PDF).
                const QFontMetricsF metrics(it->font, painter.device());
                // A text fits when it has no line break, its width fits inside the inner box and
                // one line fits the box's height.
                const bool fits = !item.text.contains(u'\n') &&
                                  metrics.horizontalAdvance(item.text) <= inner.width() &&
                                  it->lineHeight <= r.height();
                if (fits) {
                    painter.drawText(inner, alignmentFlags(item), item.text);
                } else {
                    // save and restore keep the clip to this one text.
                    painter.save();
                    painter.setClipRect(r, Qt::IntersectClip);
                    painter.drawText(inner, alignmentFlags(item), item.text);
                    painter.restore();
                }
            }
        }
        // Each bit of the frame draws one side of the box.
        if (item.frame) {
            painter.setPen(pen);
            if (item.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    // Glyph texts are handed over at the end, with the pen set to black.
    if (glyphs) {
        painter.setPen(Qt::black);
        glyphs->flush();
    }
}

// Writes through a QSaveFile. A cancel discards the output, and a failure reports its reason
// through `error` when that is given.
bool writePdf(const Report& report, const QString& path, QString* error,
              const std::function<bool(int done, int total)>& progress)
{
    const PreparedReport& prepared = report.prepared();
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // An empty prepared report is refused before any file is opened.
    if (prepared.isEmpty())
        return fail(TranText(QStringLiteral("ReportNotPrepared"), QStringLiteral("报表尚未生成。")));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(cannotWrite(path, file.errorString()));
    {
        const PageFormat& page = prepared.layout.page;
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("ringdesk"));
        // A page size is portrait; the orientation turns it.
        const QPageSize size(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(
            QPageLayout(size, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(cannotWrite(path, QString()));
        // Matches the writer's resolution: 1200 / 25.4 pixels per millimetre.
        const double pxPerMm = kPdfResolution / 25.4;
        GlyphTexts glyphs(painter);
        // The pages go out in order: the rows can be read in one pass.
        report.readDataInOrder(true);
        const auto inOrder = qScopeGuard([&report] { report.readDataInOrder(false); });
        const int total = prepared.pageCount();
        for (int i = 0; i < total; ++i) {
            // Every page except the first starts with newPage.
            if (i > 0)
                writer.newPage();
            paintItems(painter, report.composePage(i), pxPerMm, &glyphs);
            // progress is told the number of pages done, i + 1, and the total. When it returns
            // false, the painter is ended and the save file cancelled, so nothing is left at the
            // path.
            if (progress && !progress(i + 1, total)) {
                painter.end();
                file.cancelWriting();
                return fail(
                    TranText(QStringLiteral("ReportExportCancelled"), QStringLiteral("导出已取消。")));
            }
        }
        painter.end();
    }
    if (!file.commit())
        return fail(cannotWrite(path, file.errorString()));
    return true;
}

}  // namespace report

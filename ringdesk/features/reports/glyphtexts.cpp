// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/glyphtexts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Characters that become one glyph each whatever stands beside them: no marks, no format or
// control characters, and only scripts that are drawn without shaping.
bool standsAlone(QChar c)
{
    if (c.unicode() < 0x20 || c.isSurrogate())
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

QTextLine layOut(QTextLayout& layout)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

}  // namespace

struct GlyphTexts::FontGlyphs {
    QFont font;
    qreal lineHeight = 0;    // on the painter's device
    bool ligatures = false;  // "f" joins the letter after it
    // By character, and by the script before it for characters without a script of their own.
    QHash<quint32, Glyph> glyphs;
    QHash<quint32, QChar> sample;  // a character drawn from each raw font
    struct Baseline {
        quint32 fonts;
        int flags;
        qreal height;
        qreal offset;
    };
    QVector<Baseline> baselines;  // by fonts used, box height and vertical alignment; a handful
};

GlyphTexts::GlyphTexts(QPainter& painter) : m_painter(painter) {}

GlyphTexts::~GlyphTexts()
{
    qDeleteAll(m_fonts);
}

GlyphTexts::FontGlyphs& GlyphTexts::fontFor(const QString& key, const QFont& font)
{
    FontGlyphs*& f = m_fonts[key];
    if (!f) {
        f = new FontGlyphs;
        f->font = font;
        f->lineHeight = QFontMetricsF(font, m_painter.device()).height();
        // A font that joins "fi" or "fl" into one glyph needs the general layout for such texts.
        for (const char* pair : {"fi", "fl", "ff"}) {
            QTextLayout layout(QLatin1String(pair), font, m_painter.device());
            layOut(layout);
            int glyphs = 0;
            for (const QGlyphRun& run : layout.glyphRuns())
                glyphs += int(run.glyphIndexes().size());
            f->ligatures = f->ligatures || glyphs != 2;
        }
    }
    return *f;
}

int GlyphTexts::rawFontSlot(const QRawFont& raw)
{
    for (size_t i = 0; i < m_rawFonts.size(); ++i)
        if (m_rawFonts[i] == raw)
            return int(i);
    m_rawFonts.push_back(raw);
    m_pendingGlyphs.emplace_back();
    m_pendingPositions.emplace_back();
    return int(m_rawFonts.size() - 1);
}

const GlyphTexts::Glyph& GlyphTexts::glyphOf(FontGlyphs& f, QChar context, QChar c)
{
    // A character without a script of its own (digits, punctuation) is drawn in the font of the
    // script before it, so it is looked up after that script's character.
    const bool inherits = !context.isNull();
    const quint32 key = (inherits ? quint32(context.script()) << 16 : 0) | c.unicode();
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end())
        return *it;
    Glyph& slot = *f.glyphs.insert(key, Glyph());
    if (!standsAlone(c))
        return slot;
    QTextLayout layout(inherits ? QString(context) + c : QString(c), f.font, m_painter.device());
    const QTextLine line = layOut(layout);
    // The character looked up is the rightmost glyph (runs come by font, not in text order).
    QRawFont raw;
    quint32 index = 0;
    int count = 0;
    qreal right = -1;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i, ++count) {
            if (run.positions()[i].x() > right) {
                right = run.positions()[i].x();
                index = run.glyphIndexes()[i];
                raw = run.rawFont();
            }
        }
    }
    if (count != (inherits ? 2 : 1) || !raw.isValid())
        return slot;
    slot.index = index;
    slot.font = rawFontSlot(raw);
    slot.advance = line.horizontalAdvance();
    if (inherits) {
        const Glyph& before = glyphOf(f, QChar(), context);
        if (before.font < 0)
            return slot = Glyph();
        slot.advance -= before.advance;
    } else
        f.sample.insert(quint32(slot.font), c);
    return slot;
}

qreal GlyphTexts::baselineFor(FontGlyphs& f, quint32 fonts, qreal height, int flags)
{
    flags &= Qt::AlignVertical_Mask;
    for (const auto& b : std::as_const(f.baselines))
        if (b.fonts == fonts && b.flags == flags && b.height == height)
            return b.offset;
    // The line's height depends on the fonts it draws from: measure a line with one character of each.
    QString sample;
    for (quint32 i = 0; i < 32; ++i) {
        if (fonts & (1u << i)) {
            const auto c = f.sample.constFind(i);
            if (c == f.sample.cend())
                return std::nan("");
            sample += *c;
        }
    }
    QTextLayout layout(sample, f.font, m_painter.device());
    const QTextLine line = layOut(layout);
    // boundingRect() measures with the painter's font.
    m_painter.setFont(f.font);
    const QRectF bounds = m_painter.boundingRect(QRectF(0, 0, 1e6, height), flags | Qt::AlignLeft, sample);
    const qreal baseline = bounds.bottom() - line.descent();
    f.baselines.append({fonts, flags, height, baseline});
    return baseline;
}

bool GlyphTexts::add(const QString& fontKey, const QFont& font, const QRectF& box, int flags,
                     const QString& text, const QRectF& clip)
{
    if (text.isEmpty())
        return true;
    FontGlyphs& f = fontFor(fontKey, font);
    m_text.clear();
    qreal width = 0;
    quint32 fonts = 0;
    bool breakable = false;  // a line could break somewhere in the text
    QChar context;           // the last character with a script of its own (other than Latin's)
    bool seenScript = false;
    bool leading = false;  // the text opens with characters without a script of their own
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar::Script script = c.script();
        if (script == QChar::Script_Common) {
            leading = leading || !seenScript;
        } else if (script == QChar::Script_Latin) {
            context = QChar();
            seenScript = true;
        } else {
            // Where such characters open the text, their font depends on what follows.
            if (leading && !seenScript)
                return false;
            context = c;
            seenScript = true;
        }
        const Glyph& g = glyphOf(f, script == QChar::Script_Common ? context : QChar(), c);
        if (g.font < 0 || g.font >= 32)
            return false;
        if (f.ligatures && c == u'f' && i + 1 < text.size() && text[i + 1].isLetter())
            return false;
        breakable = breakable || !(script == QChar::Script_Latin || c.isDigit());
        m_text.append(&g);
        width += g.advance;
        fonts |= 1u << g.font;
    }
    // A text too wide for its box is clipped to the box; it stays on one line only where no line
    // could break in it.
    const bool clipped = width > box.width();
    if (clipped && (clip.isNull() || breakable))
        return false;
    qreal x = box.left();
    if (flags & Qt::AlignRight)
        x = box.right() - width;
    else if (flags & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    const qreal baseline = baselineFor(f, fonts, box.height(), flags);
    if (std::isnan(baseline))
        return false;
    const qreal y = std::round(box.top() + baseline);
    const bool oneFont = (fonts & (fonts - 1)) == 0;
    if (clipped && oneFont && f.lineHeight <= box.height()) {
        const int font = m_text.first()->font;
        auto group = std::find_if(m_clipped.begin(), m_clipped.end(), [&](const Clipped& c) {
            return c.font == font && c.left == clip.left() && c.right == clip.right();
        });
        if (group == m_clipped.end()) {
            m_clipped.push_back({font, clip.left(), clip.right(), {}, {}, {}});
            group = m_clipped.end() - 1;
        }
        // Boxes of one column must not overlap, or a glyph could show in its neighbour's box.
        const bool overlaps = std::any_of(group->boxes.cbegin(), group->boxes.cend(), [&](const QRectF& b) {
            return b.top() < clip.bottom() && clip.top() < b.bottom();
        });
        if (!overlaps) {
            group->boxes.append(clip);
            for (const Glyph* g : std::as_const(m_text)) {
                group->glyphs.append(g->index);
                group->positions.append(QPointF(std::round(x), y));
                x += g->advance;
            }
            return true;
        }
    }
    if (!clipped && oneFont) {
        // One font: the glyphs wait for the page's run of that font.
        for (const Glyph* g : std::as_const(m_text)) {
            m_pendingGlyphs[g->font].append(g->index);
            m_pendingPositions[g->font].append(QPointF(std::round(x), y));
            x += g->advance;
        }
        return true;
    }
    // Several fonts: drawn now, part after part, so that a PDF reader finds the parts next to each
    // other and reads them as one word, as it does for drawText. Clipped texts are drawn now too.
    m_painter.setPen(Qt::black);
    if (clipped) {
        m_painter.save();
        m_painter.setClipRect(clip, Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < m_text.size();) {
        const int font = m_text[i]->font;
        QList<quint32> indexes;
        QList<QPointF> positions;
        for (; i < m_text.size() && m_text[i]->font == font; ++i) {
            indexes.append(m_text[i]->index);
            positions.append(QPointF(std::round(x), y));
            x += m_text[i]->advance;
        }
        QGlyphRun run;
        run.setRawFont(m_rawFonts[font]);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
    }
    if (clipped)
        m_painter.restore();
    return true;
}

void GlyphTexts::flush()
{
    for (const Clipped& c : m_clipped) {
        QPainterPath boxes;
        for (const QRectF& box : c.boxes)
            boxes.addRect(box);
        m_painter.save();
        m_painter.setClipPath(boxes, Qt::IntersectClip);
        QGlyphRun run;
        run.setRawFont(m_rawFonts[c.font]);
        run.setGlyphIndexes(c.glyphs);
        run.setPositions(c.positions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        m_painter.restore();
    }
    m_clipped.clear();
    for (size_t i = 0; i < m_rawFonts.size(); ++i) {
        if (m_pendingGlyphs[i].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(m_rawFonts[i]);
        run.setGlyphIndexes(m_pendingGlyphs[i]);
        run.setPositions(m_pendingPositions[i]);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        m_pendingGlyphs[i].clear();
        m_pendingPositions[i].clear();
    }
}

}  // namespace report

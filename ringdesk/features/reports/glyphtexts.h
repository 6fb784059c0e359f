// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <vector>

class QPainter;

namespace report {

// Draws one-line texts as glyph runs. Each character's glyph, font and advance are looked up once
// per font (through the same text layout QPainter::drawText uses), so a report of 100,000 rows is
// not laid out text by text. The glyphs of a page are gathered per font and drawn together by
// flush(), at whole device pixels. Texts it could not place exactly as drawText does (line breaks,
// characters that need shaping, a text wider than its box) are refused and drawn the usual way.
class GlyphTexts {
public:
    // Added texts are placed for the painter's device.
    explicit GlyphTexts(QPainter& painter);
    ~GlyphTexts();
    GlyphTexts(const GlyphTexts&) = delete;
    GlyphTexts& operator=(const GlyphTexts&) = delete;

    // fontKey names the font's settings (the same key always comes with the same font). The text is
    // placed in the rectangle `box` (device pixels) by the alignment flags, as drawText(box, flags, text)
    // places a line that fits, and drawn by the next flush(). False: nothing was added. The caller
    // decides whether the line's height fits. A text wider than the box is taken only with a clip
    // rectangle, and only when no line can break in it (letters and digits alone), as drawText
    // then leaves it on one line.
    bool add(const QString& fontKey, const QFont& font, const QRectF& box, int flags, const QString& text,
             const QRectF& clip = QRectF());
    // Draws the texts added since the last flush.
    void flush();

private:
    struct Glyph {
        quint32 index = 0;
        int font = -1;  // into m_rawFonts; -1: the character must be laid out with its neighbours
        qreal advance = 0;
    };
    struct FontGlyphs;
    FontGlyphs& fontFor(const QString& key, const QFont& font);
    const Glyph& glyphOf(FontGlyphs& f, QChar context, QChar c);
    qreal baselineFor(FontGlyphs& f, quint32 fonts, qreal height, int flags);
    int rawFontSlot(const QRawFont& raw);

    QPainter& m_painter;
    QHash<QString, FontGlyphs*> m_fonts;
    std::vector<QRawFont> m_rawFonts;
    // Per raw font: the glyphs waiting for flush() and their positions.
    std::vector<QVector<quint32>> m_pendingGlyphs;
    std::vector<QVector<QPointF>> m_pendingPositions;
    // Texts of one font clipped to their boxes, by font and column: drawn under one clip path made
    // of all their boxes (one box per row of a column, so a glyph never shows in another's box).
    struct Clipped {
        int font;
        qreal left, right;
        QVector<QRectF> boxes;
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
    };
    std::vector<Clipped> m_clipped;
    // Scratch for one text.
    QVector<const Glyph*> m_text;
};

}  // namespace report

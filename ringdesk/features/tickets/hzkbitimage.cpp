// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/hzkbitimage.h"

#include <QFile>

#include <array>

namespace {

using Glyph = std::array<quint8, 32>;

// The glyph of a GB2312 code; blank for codes outside the 94 x 94 table and for glyphs the file
// does not hold, so that nothing is read outside the file.
Glyph readGlyph(QFile& file, quint8 lead, quint8 trail)
{
    Glyph glyph{};
    if (lead < 0xa1 || lead > 0xfe || trail < 0xa1 || trail > 0xfe)
        return glyph;
    const qint64 offset = 32 * (qint64(lead - 0xa1) * 94 + (trail - 0xa1));
    if (offset + 32 > file.size() || !file.seek(offset))
        return glyph;
    if (file.read(reinterpret_cast<char*>(glyph.data()), 32) != 32)
        glyph.fill(0);
    return glyph;
}

// 16 columns of one byte each: a dot per two glyph rows, the top pair in the high bit; then the blank
// columns that give the glyph its width.
QByteArray glyphColumns(const Glyph& glyph, int blanks)
{
    QByteArray columns;
    for (int c = 0; c < 16; ++c) {
        quint8 out = 0;
        for (int r = 0; r < 16; ++r) {
            const bool black = glyph[2 * r + c / 8] & (0x80 >> (c % 8));
            if (black)
                out |= quint8(0x80 >> (r / 2));
        }
        columns += char(out);
    }
    columns += QByteArray(blanks, '\0');
    // 0x1A (SUB) inside the image data upsets these printers; one dot less is not seen.
    for (qsizetype i = 0; i < qMin<qsizetype>(18, columns.size()); ++i)
        if (columns[i] == '\x1a')
            columns[i] = '\x18';
    return columns;
}

}  // namespace

QByteArray HzkBitImage(const QByteArray& text, bool enlarged, const QString& hzkPath)
{
    if (text.isEmpty())
        return {};
    QFile file(hzkPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header =
        enlarged ? QByteArray("\x1b\x2a\x00\x14\x00", 5) : QByteArray("\x1b\x2a\x01\x12\x00", 5);
    const int blanks = enlarged ? 4 : 2;
    QByteArray out;
    if (enlarged)
        out += QByteArray("\x1b\x21\x21", 3);
    for (qsizetype i = 0; i < text.size();) {
        const quint8 b = quint8(text[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // A lead byte at the end of the line has no trail byte: it prints as a blank glyph.
        const quint8 trail = i + 1 < text.size() ? quint8(text[i + 1]) : 0;
        out += header;
        out += glyphColumns(readGlyph(file, b, trail), blanks);
        i += 2;
    }
    if (enlarged)
        out += QByteArray("\x1b\x21\x01", 3);
    return out;
}

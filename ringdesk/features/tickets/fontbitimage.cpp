// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/fontbitimage.h"

#include "ringdesk/features/tickets/billformat.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

QFont ticketFont(const QString& name, int size)
{
    QFont font;
    // Where the named font is missing (a Linux desktop has no "宋体"), a CJK font of the system
    // draws the Chinese text instead of boxes.
    font.setFamilies({name, QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(size);
    // Dots are black or white on the paper: no grey edges to lose.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

namespace {

// Rows and columns outside the picture are white.
QByteArray bands(const QImage& image, int width, int height)
{
    QByteArray header("\x1b\x2a\x27", 3);
    header += char(width % 256);
    header += char(width / 256);
    QByteArray out;
    for (int top = 0; top < height; top += 24) {
        if (top > 0)
            out += QByteArray("\x1b\x30\x0a\x0d", 4);
        out += header;
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                quint8 b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = top + 8 * k + bit;
                    if (y < image.height() && x < image.width() && (image.pixel(x, y) & 0xffffff) == 0)
                        b |= quint8(0x80 >> bit);
                }
                out += char(b);
            }
        }
    }
    out += QByteArray("\x1b\x32", 2);
    return out;
}

}  // namespace

QByteArray imageBands(const QImage& image)
{
    return bands(image, image.width(), image.height());
}

QByteArray FontBitImage(const QByteArray& text, int size, const QString& fontName)
{
    const QString line = ticketText(text);
    QImage image(1, 1, QImage::Format_RGB32);
    const QFont font = ticketFont(fontName, size);
    const QFontMetrics metrics(font, &image);
    const int width = metrics.horizontalAdvance(line);
    const int height = metrics.height();
    image = QImage(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (width > 0 && height > 0) {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop, line);
    }
    // An empty run keeps the font's height (its bands carry no columns).
    return bands(width > 0 ? image : QImage(), width, height);
}

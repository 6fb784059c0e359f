// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qtfontcolor.h"

#include <QGuiApplication>

namespace common {

// Only the name, size and four styles carry over; colour and charset are dropped. A size of 0 or
// less leaves QFont's default size.
QFont toQFont(const FontDesc& font)
{
    QFont f(QString::fromStdString(font.name));
    if (font.size > 0)
        f.setPointSize(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

FontDesc fromQFont(const QFont& font, const FontDesc& base)
{
    FontDesc d = base;
    d.name = font.family().toStdString();
    // Falls back to the rounded fractional size when the whole-point size is not positive.
    d.size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    d.bold = font.bold();
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikeOut = font.strikeOut();
    return d;
}

QColor toQColor(TColor color, const QPalette& palette)
{
    const uint32_t v = static_cast<uint32_t>(color);
    // clNone (0x1FFFFFFF) and clDefault (0x20000000) have no colour of their own, so the caller
    // gets an invalid QColor.
    if (v == 0x1FFFFFFF || v == 0x20000000)
        return QColor();
    // A high byte of 0x80 marks a system colour, and the low byte is its index. For example,
    // clWindowText 0x80000008 has index 8, which maps to WindowText.
    if ((v & 0xFF000000u) == 0x80000000u) {
        const QPalette& p = palette;
        switch (v & 0xFF) {
        case 1:
        case 5:
            return p.color(QPalette::Base);  // background, window
        case 2:
        case 13:
        case 27:
            return p.color(QPalette::Highlight);  // active caption, highlight
        case 9:
        case 14:
            return p.color(QPalette::HighlightedText);  // caption text
        case 4:
        case 15:
        case 3:
        case 11:
        case 28:
            return p.color(QPalette::Button);  // menu, button face
        case 7:
        case 8:
        case 19:
            return p.color(QPalette::WindowText);  // menu, window text
        case 12:
            return p.color(QPalette::Window);  // app workspace
        case 16:
            return p.color(QPalette::Mid);  // button shadow
        case 17:
            return p.color(QPalette::Disabled, QPalette::Text);  // grey text
        case 18:
            return p.color(QPalette::ButtonText);
        case 20:
        case 22:
            return p.color(QPalette::Light);
        case 21:
            return p.color(QPalette::Shadow);
        case 23:
            return p.color(QPalette::ToolTipText);
        case 24:
            return p.color(QPalette::ToolTipBase);
        case 6:
        case 10:
            return p.color(QPalette::Dark);  // frames, borders
        // Indexes not listed, such as 0 (clScrollBar), take the window colour.
        default:
            return p.color(QPalette::Window);  // scroll bar and others
        }
    }
    // Plain colours are 0x00BBGGRR: clBlue 0xFF0000 gives red 0, green 0 and blue 255. The high
    // byte is ignored.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QColor toQColor(TColor color)
{
    return toQColor(color, QGuiApplication::palette());
}

// Alpha is dropped, and a system colour comes back as its plain RGB value, not as the system
// constant.
TColor fromQColor(const QColor& color)
{
    if (!color.isValid())
        return 0x20000000;
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

}  // namespace common

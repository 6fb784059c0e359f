// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qtfontcolor.h"

#include <gtest/gtest.h>

#include <QPalette>

using namespace common;

TEST(QtFontColor, PlainColoursAreBlueGreenRed)
{
    // Plain colours are packed blue-green-red. 0x800000 puts 128 in the blue channel, so the Qt
    // colour has red 0 and blue 128. fromQColor packs the other way: red 0x12, green 0x34 and blue
    // 0x56 give 0x563412.
    EXPECT_EQ(toQColor(0x800000), QColor(0, 0, 128));  // clNavy
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));  // clRed
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    // Both special values turn into an invalid QColor, and an invalid QColor comes back as the
    // default value, not the none value.
    EXPECT_FALSE(toQColor(0x1FFFFFFF).isValid());  // clNone
    EXPECT_FALSE(toQColor(0x20000000).isValid());  // clDefault
    EXPECT_EQ(fromQColor(QColor()), 0x20000000);
}

TEST(QtFontColor, SystemColoursComeFromThePalette)
{
    QPalette p;
    p.setColor(QPalette::WindowText, QColor(1, 2, 3));
    p.setColor(QPalette::Button, QColor(4, 5, 6));
    p.setColor(QPalette::Highlight, QColor(7, 8, 9));
    // Values with the top bit set are looked up in the palette passed in, so each expected colour
    // is exactly the one set just above.
    EXPECT_EQ(toQColor(static_cast<TColor>(0x80000008), p), QColor(1, 2, 3));  // clWindowText
    EXPECT_EQ(toQColor(static_cast<TColor>(0x8000000F), p), QColor(4, 5, 6));  // clBtnFace
    EXPECT_EQ(toQColor(static_cast<TColor>(0x8000000D), p), QColor(7, 8, 9));  // clHighlight
}

TEST(QtFontColor, FontStylesAndSizeGoBothWays)
{
    FontDesc d;
    d.name = "Arial";
    d.size = 14;
    d.bold = d.underline = true;
    d.color = 0x800000;
    d.charset = 134;
    const QFont f = toQFont(d);
    EXPECT_EQ(f.family(), QStringLiteral("Arial"));
    EXPECT_EQ(f.pointSize(), 14);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    EXPECT_TRUE(f.underline());
    // The round trip compares the whole FontDesc, so the name, the size and the style flags must
    // all survive toQFont and fromQFont.
    EXPECT_EQ(fromQFont(f, d), d);  // colour and character set carried over
}

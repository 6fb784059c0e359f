// SPDX-License-Identifier: GPL-3.0-or-later
// Font strings and colour names of the settings files.
#include "common/inifile.h"

#include "common/intparse.h"

#include <array>
#include <cstdio>
#include <strings.h>

namespace {

// One entry of the name table: the name as font strings write it, and the TColor bits it stands
// for.
struct ColorName {
    const char* name;
    uint32_t value;
};

// Builds a system-colour value from the high bit plus the index. For example, sys(8) gives
// 0x80000008, the default FontDesc colour, which the table names clWindowText.
constexpr uint32_t sys(uint32_t index)
{
    return 0x80000000u + index;
}

// Searched in this order when writing, so the first name of a value wins.
constexpr std::array<ColorName, 49> kColorNames{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", sys(10)},
    {"clActiveCaption", sys(2)},
    {"clAppWorkSpace", sys(12)},
    {"clBackground", sys(1)},
    {"clBtnFace", sys(15)},
    {"clBtnHighlight", sys(20)},
    {"clBtnShadow", sys(16)},
    {"clBtnText", sys(18)},
    {"clCaptionText", sys(9)},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clGrayText", sys(17)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clInactiveBorder", sys(11)},
    {"clInactiveCaption", sys(3)},
    {"clInactiveCaptionText", sys(19)},
    {"clInfoBk", sys(24)},
    {"clInfoText", sys(23)},
    {"clMenu", sys(4)},
    {"clMenuText", sys(7)},
    {"clScrollBar", sys(0)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clWindowText", sys(8)},
    {"clDefault", 0x20000000},
    {"clNone", 0x1FFFFFFF},
}};

// Thrown for faults in the layout of a font string, such as a missing comma or a flags block that
// is not four characters. Bad numbers and colours throw their own messages.
const char* kInvalidFont = "Invalid string to font conversion.";

// Reads the size, flag and charset parts. Any x, X or $ anywhere is refused, so hexadecimal never
// passes here, while blanks around the digits still do. A failure throws with the text named.
int toInt(const std::string& text)
{
    int v = 0;
    // Only plain decimal here, as the font string writes it.
    if (text.empty() || text.find_first_of("xX$") != std::string::npos || !common::parseInt(text, v))
        throw FontConversionError("'" + text + "' is not a valid integer value");
    return v;
}

}  // namespace

std::string ColorToString(TColor color)
{
    // A linear search where the first exact match wins, so 0x000080 gives clMaroon.
    for (const auto& c : kColorNames)
        if (c.value == static_cast<uint32_t>(color))
            return c.name;
    // A value not in the table, such as 0x00123456, is written as "$00123456". parseInt reads that
    // back to the same value, even with the high bit set, because hexadecimal wraps.
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

bool StringToColor(const std::string& text, TColor& color)
{
    // Names compare without regard to case, so "CLRED" also reads as 0x0000FF. Names are tried
    // before numbers.
    for (const auto& c : kColorNames) {
        if (strcasecmp(c.name, text.c_str()) == 0) {
            color = static_cast<TColor>(c.value);
            return true;
        }
    }
    // Otherwise any form parseInt takes is accepted: "255" and "$000000FF" both give the value of
    // clRed.
    int v = 0;
    if (!common::parseInt(text, v))
        return false;
    color = v;
    return true;
}

std::string FontToStr(const FontDesc& font)
{
    // The layout is name,size,flags,colour,charset, with the flags as four digits in the order
    // bold, italic, underline, strike-out. The default FontDesc gives
    // "<name>,9,0000,clWindowText,1".
    return font.name + "," + std::to_string(font.size) + "," + (font.bold ? "1" : "0") +
           (font.italic ? "1" : "0") + (font.underline ? "1" : "0") + (font.strikeOut ? "1" : "0") + "," +
           ColorToString(font.color) + "," + std::to_string(font.charset);
}

// Applies the parts one after the other; a failure part-way leaves the font half changed, which is
// why ReadIniFont falls back to the whole default font.
void StrToFont(const std::string& text, FontDesc& font)
{
    std::string s = text;
    size_t comma = s.find(',');
    if (comma == std::string::npos)
        throw FontConversionError(kInvalidFont);
    // The name is everything before the first comma, so a name containing a comma splits there.
    font.name = s.substr(0, comma);
    s.erase(0, comma + 1);

    comma = s.find(',');
    if (comma == std::string::npos)
        throw FontConversionError(kInvalidFont);
    font.size = toInt(s.substr(0, comma));
    s.erase(0, comma + 1);

    // The flags block must be exactly four characters followed by a comma: "0000," passes, while
    // "000," or "00000," throws.
    if (s.find(',') != 4)
        throw FontConversionError(kInvalidFont);
    // Cleared first, so a throw on a later digit leaves the remaining flags false rather than at
    // their old values.
    font.bold = font.italic = font.underline = font.strikeOut = false;
    bool* flags[] = {&font.bold, &font.italic, &font.underline, &font.strikeOut};
    for (int i = 0; i < 4; ++i)
        *flags[i] = toInt(s.substr(static_cast<size_t>(i), 1)) != 0;
    s.erase(0, 5);

    comma = s.find(',');
    // The colour runs to the next comma, or to the end when there is no charset part.
    std::string colorText = comma == std::string::npos ? s : s.substr(0, comma);
    TColor color = 0;
    if (!StringToColor(colorText, color))
        throw FontConversionError("'" + colorText + "' is not a valid colour value");
    font.color = color;
    // Without a charset part the font keeps the charset it had. With one, the whole rest must be a
    // decimal number, so a further comma throws.
    if (comma != std::string::npos)
        font.charset = toInt(s.substr(comma + 1));
}

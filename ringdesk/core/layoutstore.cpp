// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/layoutstore.h"

#include "common/intparse.h"

namespace {

// Pairs a key with a pointer to a WindowLayout member, so save and read walk one table; a new size
// needs a field and an entry here.
struct SizeKey {
    const char* key;
    int WindowLayout::*field;
};

// The order in which they are restored.
constexpr SizeKey kSizes[] = {
    {"Width", &WindowLayout::width},
    {"Height", &WindowLayout::height},
    {"Left", &WindowLayout::left},
    {"Top", &WindowLayout::top},
    {"ToolBar1.Height", &WindowLayout::toolBar1Height},
    {"Panel2.Height", &WindowLayout::panel2Height},
    {"Panel3.Width", &WindowLayout::panel3Width},
    {"Panel4.Width", &WindowLayout::panel4Width},
    {"Panel9.Height", &WindowLayout::panel9Height},
    {"Memo1.Height", &WindowLayout::memo1Height},
    {"Memo2.Height", &WindowLayout::memo2Height},
};

}  // namespace

// With the default name, the sections are "frmVeskMain" and "frmVeskMain.Window".
LayoutStore::LayoutStore(QString windowName)
    : m_section(windowName.toStdString()), m_windowSection(windowName.toStdString() + ".Window")
{
}

bool LayoutStore::layoutSaved() const
{
    return ReadIniBool(m_section, "LayoutSaved", false);
}

void LayoutStore::save(const WindowLayout& layout) const
{
    for (const SizeKey& s : kSizes)
        WriteIniInteger(m_windowSection, s.key, layout.*s.field);
    // The flag is written after all sizes, so a first save that stops midway does not yet report a
    // saved layout.
    WriteIniBool(m_section, "LayoutSaved", true);
}

WindowLayout LayoutStore::read(const WindowLayout& current) const
{
    // Starting from current means that each key missing from the file keeps the window's present
    // value rather than 0.
    WindowLayout l = current;
    for (const SizeKey& s : kSizes)
        l.*s.field = ReadIniInteger(m_windowSection, s.key, current.*s.field);
    return l;
}

void LayoutStore::erase() const
{
    // Fonts and colours live in m_section next to the flag, so erasing both sections removes every
    // stored setting.
    EraseIniSection(m_section);
    EraseIniSection(m_windowSection);
}

std::optional<FontDesc> LayoutStore::font(const QString& control) const
{
    const std::string text = ReadIniString(m_section, control.toStdString() + ".Font", std::string());
    if (text.empty())
        return std::nullopt;
    FontDesc f;
    // Text StrToFont cannot read throws FontConversionError; returning nothing lets the control
    // keep its own font.
    try {
        StrToFont(text, f);
    } catch (const FontConversionError&) {
        return std::nullopt;
    }
    return f;
}

std::optional<TColor> LayoutStore::color(const QString& control) const
{
    const std::string text = ReadIniString(m_section, control.toStdString() + ".Color", std::string());
    int c = 0;
    // A colour that is not an integer is treated like a missing one.
    if (text.empty() || !common::parseInt(text, c))
        return std::nullopt;
    return TColor(c);
}

void LayoutStore::writeFont(const QString& control, const FontDesc& font) const
{
    // Written to the main section, not ".Window", so erase() clears it together with the flag.
    WriteIniFont(m_section, control.toStdString() + ".Font", font);
}

void LayoutStore::writeColor(const QString& control, TColor color) const
{
    WriteIniColor(m_section, control.toStdString() + ".Color", color);
}

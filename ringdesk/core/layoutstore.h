// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/inifile.h"

#include <QString>

#include <optional>

// The main window's saved layout in the client's settings file: sizes in "<window>.Window", the
// flag "LayoutSaved" and the chosen fonts and colours (control name + ".Font" / ".Color") in
// "<window>".
struct WindowLayout {
    int left = 0, top = 0, width = 0, height = 0;
    int toolBar1Height = 0, panel2Height = 0, panel3Width = 0, panel4Width = 0, panel9Height = 0;
    int memo1Height = 0, memo2Height = 0;
    bool operator==(const WindowLayout&) const = default;
};

class LayoutStore {
public:
    explicit LayoutStore(QString windowName = QStringLiteral("frmVeskMain"));

    bool layoutSaved() const;
    // Writes the eleven sizes, then the flag.
    void save(const WindowLayout& layout) const;
    // The saved sizes, each defaulting to the value in current.
    WindowLayout read(const WindowLayout& current) const;
    // Removes both sections: sizes, flag, fonts and colours.
    void erase() const;

    // A stored font or colour of a control; nothing when none is stored or it cannot be read.
    std::optional<FontDesc> font(const QString& control) const;
    std::optional<TColor> color(const QString& control) const;
    void writeFont(const QString& control, const FontDesc& font) const;
    void writeColor(const QString& control, TColor color) const;

private:
    std::string m_section;
    std::string m_windowSection;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the call-log query window is opened with: nothing, today's calls, or the calls whose field
// contains a text (a search started from the main window). The text is a value to bind, never part of
// a statement; the field comes from the program's own list of Logs and Users columns.
struct CallQueryCondition {
    enum class Kind { None, Today, FieldContains };
    Kind kind = Kind::None;
    QString field;
    QString text;

    static CallQueryCondition today() { return {Kind::Today, {}, {}}; }
    static CallQueryCondition contains(const QString& field, const QString& text)
    {
        return {Kind::FieldContains, field, text};
    }
};

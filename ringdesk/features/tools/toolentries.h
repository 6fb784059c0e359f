// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The user's tools as the settings file keeps them: section "Tools", key Count and, for n = 1 …
// Count, Tool<n>.Title, Tool<n>.File and Tool<n>.Param.
struct ToolEntry {
    int n = 0;
    QString title;
    QString file;
    QString param;

    // The start command kept in the menu item: the file in double quotes, a blank, the parameters.
    QString hint() const;
};

namespace tools {

// More tools than any menu shows; a larger Count is a damaged file.
inline constexpr int kMaxTools = 100;

// Count as stored, up to kMaxTools; beyond that, the highest n (at most kMaxTools) that has any
// of its three keys.
int toolCount();
// Tool n; a missing title or file reads as "Tool" + n, as the menu always showed them.
ToolEntry readTool(int n);
QList<ToolEntry> readTools();  // n = 1 … toolCount(), in one read of the file
// Stores a new tool after the others (Count first, then File, Param, Title); answers its n.
int appendTool(const QString& file, const QString& param, const QString& title);

// Splits a hint back into file and parameters (both trimmed): false when it does not begin with a
// double quote or has no closing one.
bool parseHint(const QString& hint, QString* file, QString* param);

// The title the add-tool dialog proposes for a chosen file: its name without folder, cut before
// its first ".".
QString proposedTitle(const QString& path);

}  // namespace tools

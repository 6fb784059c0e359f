// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tools/toolentries.h"

#include "common/inifile.h"
#include "common/intparse.h"

#include <QFileInfo>

#include <cctype>

namespace {

// One section name for every read and write of the tools.
const char* const kSection = "Tools";

// The [Tools] section read once: keys in lower case.
using Section = std::map<std::string, std::string>;

// Each public function reads the section once; readTools counts and reads all entries from that
// one copy.
Section readSection()
{
    return ReadIniSection(kSection);
}

std::string key(int n, const char* field)
{
    return "Tool" + std::to_string(n) + "." + field;
}

// Lookups use lower-case keys because the section's keys are lower case, e.g. Tool12.Title becomes
// "tool12.title", so "tool2.file" in the file still matches.
std::string lowerKey(int n, const char* field)
{
    std::string k = key(n, field);
    for (char& c : k)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The default only applies to an absent key; a key present with an empty value gives an empty
// string.
QString read(const Section& section, int n, const char* field, const QString& def)
{
    const auto it = section.find(lowerKey(n, field));
    return it == section.end() ? def : QString::fromStdString(it->second);
}

int countIn(const Section& section)
{
    const auto it = section.find("count");
    int stored = 0;
    // A missing, unparsable, zero or negative Count gives 0 tools.
    if (it == section.end() || !common::parseInt(it->second, stored) || stored <= 0)
        return 0;
    if (stored <= tools::kMaxTools)
        return stored;
    // Beyond kMaxTools the stored Count is ignored: n = 1 … kMaxTools is scanned and the last n
    // with any of its three keys wins, e.g. keys only for Tool3 give 3.
    int highest = 0;
    for (int n = 1; n <= tools::kMaxTools; ++n)
        for (const char* field : {"Title", "File", "Param"})
            if (section.count(lowerKey(n, field)))
                highest = n;
    return highest;
}

ToolEntry toolIn(const Section& section, int n)
{
    const QString name = QStringLiteral("Tool") + QString::number(n);
    ToolEntry e;
    e.n = n;
    e.title = read(section, n, "Title", name);
    e.file = read(section, n, "File", name);
    e.param = read(section, n, "Param", QString());
    return e;
}

}  // namespace

QString ToolEntry::hint() const
{
    return u'"' + file + QStringLiteral("\" ") + param;
}

namespace tools {

int toolCount()
{
    return countIn(readSection());
}

ToolEntry readTool(int n)
{
    return toolIn(readSection(), n);
}

QList<ToolEntry> readTools()
{
    const Section section = readSection();
    QList<ToolEntry> entries;
    const int count = countIn(section);
    for (int n = 1; n <= count; ++n)
        entries << toolIn(section, n);
    return entries;
}

int appendTool(const QString& file, const QString& param, const QString& title)
{
    // Based on toolCount, so a damaged Count is replaced by the scanned highest n + 1.
    const int n = toolCount() + 1;
    WriteIniInteger(kSection, "Count", n);
    WriteIniString(kSection, key(n, "File"), file.toStdString());
    WriteIniString(kSection, key(n, "Param"), param.toStdString());
    WriteIniString(kSection, key(n, "Title"), title.toStdString());
    return n;
}

bool parseHint(const QString& hint, QString* file, QString* param)
{
    if (!hint.startsWith(u'"'))
        return false;
    // The first double quote after the opening one closes the file part.
    const qsizetype close = hint.indexOf(u'"', 1);
    if (close < 0)
        return false;
    *file = hint.mid(1, close - 1).trimmed();
    *param = hint.mid(close + 1).trimmed();
    return true;
}

QString proposedTitle(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Cut at the first dot: "order.tool.sh" gives "order", and ".profile" gives an empty title.
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

}  // namespace tools

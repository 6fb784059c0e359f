#include "ringdesk/features/tools/toolentries.h"

#include "common/inifile.h"

#include <QFileInfo>

namespace {

const char* const kSection = "Tools";

std::string key(int n, const char* field)
{
    return "Tool" + std::to_string(n) + "." + field;
}

QString read(int n, const char* field, const QString& def)
{
    return QString::fromStdString(ReadIniString(kSection, key(n, field), def.toStdString()));
}

}  // namespace

QString ToolEntry::hint() const
{
    return u'"' + file + QStringLiteral("\" ") + param;
}

namespace tools {

int toolCount()
{
    return ReadIniInteger(kSection, "Count", 0);
}

ToolEntry readTool(int n)
{
    const QString name = QStringLiteral("Tool") + QString::number(n);
    ToolEntry e;
    e.n = n;
    e.title = read(n, "Title", name);
    e.file = read(n, "File", name);
    e.param = read(n, "Param", QString());
    return e;
}

QList<ToolEntry> readTools()
{
    QList<ToolEntry> entries;
    const int count = toolCount();
    for (int n = 1; n <= count; ++n)
        entries << readTool(n);
    return entries;
}

int appendTool(const QString& file, const QString& param, const QString& title)
{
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
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

}  // namespace tools

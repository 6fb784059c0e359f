// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tools/toollaunch.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tools {

// One pass with three states: the open quote, the word built so far, and inWord, which lets "" or
// '' make an empty argument while runs of blanks make none.
std::optional<QStringList> splitArguments(const QString& text, QString* error)
{
    QStringList args;
    QString current;
    bool inWord = false;
    enum { None, Single, Double } quote = None;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quote == Single) {
            if (c == u'\'')
                quote = None;
            else
                current += c;
        } else if (quote == Double) {
            if (c == u'"') {
                quote = None;
            } else if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'"' || text[i + 1] == u'\\')) {
                current += text[++i];
            } else {
                current += c;
            }
        } else if (c.isSpace()) {
            if (inWord)
                args << current;
            current.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'\'')
                quote = Single;
            else if (c == u'"')
                quote = Double;
            else if (c == u'\\' && i + 1 < text.size())
                current += text[++i];
            else
                current += c;
        }
    }
    // An open quote at the end rejects the whole text, not only the last word.
    if (quote != None) {
        if (error)
            *error = QStringLiteral("unterminated quote in parameters: ") + text;
        return std::nullopt;
    }
    if (inWord)
        args << current;
    return args;
}

namespace {

bool isAddress(const QString& file)
{
    // "http://…", "mailto:…", "file:///…": a scheme of two letters or more (one letter is a drive).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

ToolLaunch invalid(const QString& why)
{
    ToolLaunch l;
    l.error = why;
    return l;
}

ToolLaunch open(const QString& target)
{
    ToolLaunch l;
    l.kind = ToolLaunch::Kind::Open;
    l.target = target;
    return l;
}

}  // namespace

// Checked in order: empty, address, PATH lookup, existence, then Open or Program; the parameters
// are only split for a program.
ToolLaunch planToolLaunch(const QString& file, const QString& param)
{
    if (file.isEmpty())
        return invalid(QStringLiteral("no file"));
    if (isAddress(file))
        return open(file);

    QString path = file;
    // Only a bare name is looked up; when not found it stays as given and is resolved against the
    // current folder.
    if (!file.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(file);
        if (!found.isEmpty())
            path = found;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return invalid(QStringLiteral("not found: ") + file);
    // A folder, a ".desktop" file in any case, or a file without execute permission goes to the
    // default application.
    if (info.isDir() || info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0 ||
        !info.isExecutable())
        return open(info.absoluteFilePath());

    QString error;
    const std::optional<QStringList> args = splitArguments(param, &error);
    if (!args)
        return invalid(error);
    ToolLaunch l;
    l.kind = ToolLaunch::Kind::Program;
    l.program = info.absoluteFilePath();
    l.arguments = *args;
    // Only an empty param sets the working folder; a param of blanks splits into no arguments but
    // leaves workingDir empty.
    if (param.isEmpty())
        l.workingDir = info.absolutePath();
    return l;
}

}  // namespace tools

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tools {

// Splits a parameter text into arguments as a POSIX shell would, without running one: blanks
// separate; '…' keeps everything literally; "…" keeps blanks and takes \" and \\ as escapes; a
// backslash outside quotes takes the next character literally. No expansion of any kind. An
// unterminated quote gives nothing and the reason in *error.
std::optional<QStringList> splitArguments(const QString& text, QString* error = nullptr);

// How a tool starts.
struct ToolLaunch {
    enum class Kind { Program, Open, Invalid };
    Kind kind = Kind::Invalid;
    QString program;        // Program: the executable
    QStringList arguments;  // Program: its arguments
    QString workingDir;     // Program: empty = the desk's own
    QString target;         // Open: the document, desktop entry or address for the default application
    QString error;          // Invalid: why
};

// A file that can be executed starts directly with the split parameters; without parameters its
// own folder is its working folder. A bare name is looked up on the PATH. A desktop entry, a
// document or an address ("scheme:…") goes to the desktop's default application (parameters are
// then not used).
ToolLaunch planToolLaunch(const QString& file, const QString& param);

}  // namespace tools

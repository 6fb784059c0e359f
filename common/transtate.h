// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Module-wide values of the interface translation, fixed by TranInit (internal to common_tran and
// common_qt).
namespace tran {

struct State {
    QString programDir;  // with a trailing '/'
    QString baseName;
    QString extension;  // ".chn", ".chs", ".eng", ".otl" or empty
    QString title = QStringLiteral("orvane");
    bool editing = false;
    int languageId = 0;
};

const State& state();

// program folder + base name (the program's when empty) + extension.
QString languageFilePath(const QString& baseName);

// Editing mode: writes the skeleton when the file does not exist yet.
void ensureSkeleton(const QString& path);

// The language-file extension for a system language identifier (no private ".otl" file).
QString extensionForLanguage(int languageId);

// The answers of a message box's buttons in order (IDOK, ...) and which of them is the default.
QList<int> answersOf(int flags);
int defaultAnswerIndex(int flags);

// The list index of "Items", "Lines", "Hints" and "TitleCaptions" lines: the last three characters
// of the property after dropping leading non-digits among them. False when no number is left.
bool listIndex(const QString& property, int& index);

// printf-like "%s", "%d" (with optional "-" and width) filled from the arguments in order; "%%" is "%".
QString formatText(const QString& format, const QStringList& args);

}  // namespace tran

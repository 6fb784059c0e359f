// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <string>
#include <vector>

// Helpers of the tests that keep the shipped language files complete.
namespace langcheck {

// The test's program folder (editing mode writes language files there), with a trailing '/'.
QString appDir();

// A file that ringsuite_language_files() built beside the test program.
QString shipped(const QString& name);

// Removes the files of the program folder.
void clearAppDir();

// For English (".eng") and Traditional Chinese (".chs"): starts translation in editing mode in an empty
// program folder, runs createWindows (editing mode writes every text the windows offer) and expects the
// shipped files of baseNames to hold every offered key of the sections, except the "section:key"
// texts in setByCallers. Every section must offer something in one of the files.
void expectShippedFilesHoldEveryText(const QStringList& baseNames, const std::vector<std::string>& sections,
                                     const std::function<void()>& createWindows,
                                     const std::set<std::string>& setByCallers = {});

}  // namespace langcheck

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Qt's own texts (standard buttons, file dialog, calendar) and the formats of dates and numbers follow
// the interface language chosen for the program, not the system locale.

// The Qt locale name for a language identifier as Windows numbers them: 2052 -> "zh_CN",
// 1028 -> "zh_TW", 3076 -> "zh_HK", English -> "en_US"; empty for others (the system locale stays).
QString qtLocaleNameForLanguage(int languageId);

// Sets the default QLocale and installs Qt's translation (qtbase_<lang>) for that language, replacing
// one installed before. Needs the application object; called by TranInit.
void InstallQtLanguage(int languageId);

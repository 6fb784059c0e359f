// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system default language identifier, as Windows numbers languages: zh_CN -> 2052,
// zh_TW/zh_HK -> 1028, en -> 1033, other languages -> their Windows primary identifier.
// $RINGSUITE_LANGID (decimal) overrides. Read from LC_ALL, LC_MESSAGES, LANG in that order;
// "C"/"POSIX"/unset count as English (1033).
namespace platform {

int systemLanguageId();

// The identifier for a locale name such as "zh_CN.UTF-8" (exposed for tests).
int languageIdForLocale(const char* localeName);

}  // namespace platform

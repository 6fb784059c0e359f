// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/languagewords.h"

namespace {
constexpr int kChinesePrc = 2052;
}

LanguageWords LanguageWords::forLanguage(int languageId)
{
    // Only the exact id 2052 selects Chinese; every other id, other Chinese locales included, gets
    // the English words.
    if (languageId == kChinesePrc)
        return {QStringLiteral("系统参数"), QStringLiteral("是"), QStringLiteral("否"),
                QStringLiteral("通讯端口")};
    return {QStringLiteral("System"), QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Comport")};
}

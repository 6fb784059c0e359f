// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/langid.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

// The language and region pick the identifier, and text after '.' or '@' is ignored. zh, zh_CN and
// zh_SG give 2052, while TW, HK and MO give 1028. A hyphen separates the region like an underscore
// does, and pt is split by region. Unknown, empty, C and POSIX names fall back to 1033.
TEST(LangId, LocaleNamesMapToWindowsIdentifiers)
{
    struct Case {
        const char* locale;
        int langId;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", 2052},
        {"zh_CN", 2052},
        {"zh_SG.GB18030", 2052},
        {"zh", 2052},
        {"zh_TW.UTF-8", 1028},
        {"zh_HK.UTF-8", 1028},
        {"zh_MO", 1028},
        {"en_US.UTF-8", 1033},
        {"en_GB.UTF-8", 1033},
        {"en", 1033},
        {"C", 1033},
        {"POSIX", 1033},
        {"C.UTF-8", 1033},
        {"", 1033},
        {"de_DE.UTF-8", 1031},
        {"fr_FR@euro", 1036},
        {"ja_JP.eucJP", 1041},
        {"ko_KR.UTF-8", 1042},
        {"ru_RU.UTF-8", 1049},
        {"pt_PT.UTF-8", 2070},
        {"pt_BR.UTF-8", 1046},
        {"zh-TW", 1028},
        {"xx_YY.UTF-8", 1033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageIdForLocale(c.locale), c.langId) << c.locale;
    // A null locale is treated like an unknown one.
    EXPECT_EQ(languageIdForLocale(nullptr), 1033);
}

TEST(LangId, SystemLanguageFollowsEnvironmentInPosixOrder)
{
    // Clears every variable the lookup reads, so the first check sees only the 1033 default.
    for (const char* v : {"RINGSUITE_LANGID", "LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(v);
    EXPECT_EQ(systemLanguageId(), 1033);

    setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_EQ(systemLanguageId(), 1028);
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(systemLanguageId(), 1031);
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(systemLanguageId(), 2052);
    // An empty LC_ALL is skipped, so the lookup goes on to LC_MESSAGES (1031) and never reaches
    // LANG.
    setenv("LC_ALL", "", 1); // empty counts as unset
    EXPECT_EQ(systemLanguageId(), 1031);
}

TEST(LangId, OverrideWinsWhenItIsANumber)
{
    setenv("LANG", "zh_CN.UTF-8", 1);
    setenv("RINGSUITE_LANGID", "99", 1);
    EXPECT_EQ(systemLanguageId(), 99);
    // Empty, non-numeric, trailing text, negative, zero and 70000 are all refused, and the lookup
    // then falls back to LANG's 2052.
    for (const char* bad : {"", "abc", "12x", "-5", "0", "70000"}) {
        setenv("RINGSUITE_LANGID", bad, 1);
        EXPECT_EQ(systemLanguageId(), 2052) << bad;
    }
}

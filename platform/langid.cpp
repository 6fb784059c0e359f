// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/langid.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

constexpr int kEnglishUs = 1033;

int makeLangId(int primary, int sub)
{
    return (sub << 10) | primary;
}

struct PrimaryLanguage {
    const char* code; // ISO 639-1 (or -2 where glibc uses it)
    int primary;      // Windows primary language number
};

// Languages without a country-specific entry below get their Windows default sub-language (1).
constexpr PrimaryLanguage kPrimaries[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},  {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D},  {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14},  {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A},  {"sk", 0x1B},
    {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21},  {"uk", 0x22},
    {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"tg", 0x28},  {"fa", 0x29},
    {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D}, {"mk", 0x2F}, {"af", 0x36},  {"ka", 0x37},
    {"fo", 0x38}, {"hi", 0x39}, {"mt", 0x3A}, {"ga", 0x3C}, {"ms", 0x3E}, {"kk", 0x3F},  {"ky", 0x40},
    {"sw", 0x41}, {"tk", 0x42}, {"uz", 0x43}, {"tt", 0x44}, {"bn", 0x45}, {"pa", 0x46},  {"gu", 0x47},
    {"or", 0x48}, {"ta", 0x49}, {"te", 0x4A}, {"kn", 0x4B}, {"ml", 0x4C}, {"as", 0x4D},  {"mr", 0x4E},
    {"sa", 0x4F}, {"mn", 0x50}, {"bo", 0x51}, {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54},  {"gl", 0x56},
    {"si", 0x5B}, {"am", 0x5E}, {"ne", 0x61}, {"fy", 0x62}, {"ps", 0x63}, {"fil", 0x64}, {"yo", 0x6A},
    {"ig", 0x70}, {"ii", 0x78}, {"br", 0x7E}, {"ug", 0x80}, {"oc", 0x82}, {"co", 0x83},  {"wo", 0x88},
    {"rw", 0x87}, {"xh", 0x34}, {"zu", 0x35}, {"ha", 0x68},
};

struct CountryLanguage {
    const char* language;
    const char* country;
    int langId;
};

// Where the country decides the identifier.
constexpr CountryLanguage kCountries[] = {
    {"zh", "CN", 2052}, {"zh", "SG", 2052}, {"zh", "TW", 1028}, {"zh", "HK", 1028},
    {"zh", "MO", 1028}, {"pt", "PT", 2070}, {"pt", "BR", 1046}, {"nn", "NO", 2068},
};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int languageIdForLocale(const char* localeName)
{
    std::string name = localeName ? localeName : "";
    // "ll_CC.codeset@modifier": only the language and the country matter.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return kEnglishUs;
    size_t sep = name.find_first_of("_-");
    std::string language = lower(name.substr(0, sep));
    std::string country = sep == std::string::npos ? std::string() : upper(name.substr(sep + 1));

    // Every English locale counts as US English, so that English systems get the English texts.
    if (language == "en")
        return kEnglishUs;
    for (const auto& c : kCountries) {
        if (language == c.language && country == c.country)
            return c.langId;
    }
    if (language == "zh")
        return 2052;
    for (const auto& p : kPrimaries) {
        if (language == p.code)
            return makeLangId(p.primary, 1);
    }
    return kEnglishUs;
}

int systemLanguageId()
{
    if (const char* v = std::getenv("RINGSUITE_LANGID"); v && *v) {
        char* end = nullptr;
        long id = std::strtol(v, &end, 10);
        if (*end == '\0' && id > 0 && id <= 0xFFFF)
            return static_cast<int>(id);
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v)
            return languageIdForLocale(v);
    }
    return kEnglishUs;
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inifile.h"

#include "common/inistore.h"
#include "common/intparse.h"
#include "platform/paths.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace {

std::string g_fileName;  // empty until first use or SetIniFileName

std::string defaultFileName()
{
    // The default is the program's base name with ".ini", in the folder that platform::appDir
    // gives.
    return platform::appDir() + platform::programBaseName() + ".ini";
}

}  // namespace

void SetIniFileName(const std::string& fileName)
{
    // A name without "/" goes into the system folder; a name with any "/" is used as given,
    // whether relative or absolute.
    if (fileName.find('/') == std::string::npos) {
        std::string dir;
        try {
            dir = platform::systemDir();
        } catch (const std::runtime_error&) {
            // The folder cannot be made; writes then fail with the usual error.
            dir = std::getenv("RINGSUITE_SYSDIR") ? std::getenv("RINGSUITE_SYSDIR") : "/nonexistent";
        }
        // For example, "net.ini" with the system folder "/etc/x" gives "/etc/x/net.ini".
        g_fileName = dir + "/" + fileName;
    } else
        g_fileName = fileName;
}

std::string IniFileName()
{
    // The default is worked out on first use and then kept; a later SetIniFileName replaces it.
    if (g_fileName.empty())
        g_fileName = defaultFileName();
    return g_fileName;
}

namespace {

std::optional<std::string> readSetting(const std::string& section, const std::string& key)
{
    // Reads the document for the current file name through loadIniDocument; a missing section or
    // key gives nullopt.
    const auto stored = common::loadIniDocument(IniFileName()).value(section, key);
    if (!stored)
        return std::nullopt;
    return IniDocument::settingValue(*stored);
}

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def)
{
    // A key that is present with an empty value gives that empty value; only a missing key or
    // section gives def.
    return readSetting(section, key).value_or(def);
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value)
{
    common::editIniFile(IniFileName(), [&](IniDocument& doc) {
        // storedSetting adds quotes when they are needed, so that ReadIniString returns exactly
        // the value written; " x", for example, is stored in quotes.
        doc.setValue(section, key, IniDocument::storedSetting(value));
        return true;
    });
}

int ReadIniInteger(const std::string& section, const std::string& key, int def)
{
    auto text = readSetting(section, key);
    int v = 0;
    // Text that parseInt does not accept gives def, the same as a missing key.
    return (text && common::parseInt(*text, v)) ? v : def;
}

void WriteIniInteger(const std::string& section, const std::string& key, int value)
{
    WriteIniString(section, key, std::to_string(value));
}

TColor ReadIniColor(const std::string& section, const std::string& key, TColor def)
{
    // A colour is read and written as a plain integer, through the integer functions.
    return ReadIniInteger(section, key, def);
}

void WriteIniColor(const std::string& section, const std::string& key, TColor value)
{
    WriteIniInteger(section, key, value);
}

bool ReadIniBool(const std::string& section, const std::string& key, bool def)
{
    auto text = readSetting(section, key);
    int v = 0;
    // Any nonzero number reads as true, for example "2" or "-1"; text that is not a number gives
    // def rather than false.
    return (text && common::parseInt(*text, v)) ? v != 0 : def;
}

void WriteIniBool(const std::string& section, const std::string& key, bool value)
{
    WriteIniString(section, key, value ? "1" : "0");
}

void ReadIniFont(const std::string& section, const std::string& key, const FontDesc& def, FontDesc& font)
{
    // The default goes in as text, so a missing key parses def's own text; a stored font that
    // cannot be read falls back on def.
    std::string text = ReadIniString(section, key, FontToStr(def));
    try {
        StrToFont(text, font);
    } catch (const FontConversionError&) {
        font = def;
    }
}

void WriteIniFont(const std::string& section, const std::string& key, const FontDesc& font)
{
    WriteIniString(section, key, FontToStr(font));
}

std::map<std::string, std::string> ReadIniSection(const std::string& section)
{
    std::map<std::string, std::string> values;
    for (auto& [key, stored] : common::loadIniDocument(IniFileName()).entries(section)) {
        // Keys are lower-cased in ASCII so that lookups can ignore case; when keys differ only in
        // case, emplace keeps the first one in file order.
        std::string lowered = key;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        values.emplace(std::move(lowered), IniDocument::settingValue(stored));
    }
    return values;
}

void EraseIniSection(const std::string& section)
{
    // This lambda returns whether any section was erased, whereas the write lambda always returns
    // true.
    common::editIniFile(IniFileName(), [&](IniDocument& doc) { return doc.eraseSection(section); });
}

// FIXME: interim stand-in until the common library lands (no comments kept, UTF-8 only).
#include "common/inifile.h"
#include "platform/paths.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
// Empty until SetIniFileName runs; every read and write opens this path anew.
std::string s_file;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Reads the whole file on each call, without line ends; a missing or unreadable file gives an
// empty list.
std::vector<std::string> lines()
{
    std::vector<std::string> out;
    std::ifstream in(IniFileName());
    for (std::string l; std::getline(in, l);) {
        out.push_back(l);
    }
    return out;
}

// Index of the key's line, or of the line after its section (npos when no section).
bool find(const std::vector<std::string>& ls, const std::string& section, const std::string& key, size_t& at,
          bool& sectionFound)
{
    sectionFound = false;
    bool in = false;
    // Example: for the lines [System], Port=5, [MQTT], key Host in System ends at 2 (the [MQTT]
    // line, sectionFound true), and in MQTT it ends at 3, the list's size; only the first matching
    // section is searched, and names compare without case and without trimming spaces.
    for (size_t i = 0; i < ls.size(); ++i) {
        const std::string& l = ls[i];
        if (!l.empty() && l[0] == '[') {
            if (in) {
                at = i;
                return false;
            }
            in = lower(l) == "[" + lower(section) + "]";
            sectionFound = sectionFound || in;
            continue;
        }
        const auto eq = l.find('=');
        if (in && eq != std::string::npos && lower(l.substr(0, eq)) == lower(key)) {
            at = i;
            return true;
        }
    }
    at = ls.size();
    return false;
}
}  // namespace

void SetIniFileName(const std::string& fileName)
{
    s_file = fileName.find('/') == std::string::npos ? platform::systemDir() + "/" + fileName : fileName;
}

std::string IniFileName()
{
    return s_file;
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def)
{
    const auto ls = lines();
    size_t at = 0;
    bool sec = false;
    if (!find(ls, section, key, at, sec)) {
        return def;
    }
    // The value is everything after the first '=', untrimmed: Port=5=6 gives 5=6.
    return ls[at].substr(ls[at].find('=') + 1);
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value)
{
    // A found line is rewritten with the caller's spelling of the key; a new key goes before the
    // next section header, and a missing section is appended at the end.
    auto ls = lines();
    size_t at = 0;
    bool sec = false;
    if (find(ls, section, key, at, sec)) {
        ls[at] = key + "=" + value;
    } else if (sec) {
        ls.insert(ls.begin() + static_cast<long>(at), key + "=" + value);
    } else {
        ls.push_back("[" + section + "]");
        ls.push_back(key + "=" + value);
    }
    // The whole file is rewritten each time; an open failure throws IniWriteError, which the
    // settings dialog catches.
    std::ofstream out(IniFileName(), std::ios::trunc);
    if (!out) {
        throw IniWriteError("Unable to write to " + IniFileName());
    }
    for (const auto& l : ls) {
        out << l << "\n";
    }
}

int ReadIniInteger(const std::string& section, const std::string& key, int def)
{
    try {
        // std::stoi reads a leading number: 12abc gives 12, while abc or an out-of-range value
        // throws and gives def.
        return std::stoi(ReadIniString(section, key, std::to_string(def)));
    } catch (...) {
        return def;
    }
}

void WriteIniInteger(const std::string& section, const std::string& key, int value)
{
    WriteIniString(section, key, std::to_string(value));
}

bool ReadIniBool(const std::string& section, const std::string& key, bool def)
{
    // Any nonzero integer is true; a value such as yes is no integer and gives def.
    return ReadIniInteger(section, key, def ? 1 : 0) != 0;
}

void WriteIniBool(const std::string& section, const std::string& key, bool value)
{
    WriteIniString(section, key, value ? "1" : "0");
}

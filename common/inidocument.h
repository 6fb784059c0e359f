// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The text of one INI file as lines, edited in place so that every line the edit does not touch
// (other sections, other keys, comments, blank lines) stays exactly as it was.
// Section and key names are compared without regard to ASCII letter case; blanks around a section
// name or a key are ignored. The value is everything after the first "=", blanks included.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(const std::string& utf8Text);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    bool eraseSection(const std::string& section);  // every section of that name; false when none
    bool hasSection(const std::string& section) const;
    std::vector<std::string> keys(const std::string& section) const;  // in file order
    // Key and value of every key line of the section, in file order.
    std::vector<std::pair<std::string, std::string>> entries(const std::string& section) const;

    std::string text() const;  // with the line ending the file had ("\n" for a new file)

    static bool sameName(const std::string& a, const std::string& b);

    // Settings files read a value as the profile functions of the system did: without the blanks
    // around it, and without one pair of double quotes around the rest ("a b" reads as a b).
    static std::string settingValue(const std::string& stored);
    // What to store so that settingValue gives the value back unchanged: the value itself, or the
    // value in double quotes when it has blanks around it or double quotes at both ends.
    static std::string storedSetting(const std::string& value);

private:
    struct Range {
        size_t header;  // index of the "[section]" line
        size_t end;     // one past the section's last line
    };
    std::optional<Range> findSection(const std::string& section) const;
    static std::optional<std::string> sectionName(const std::string& line);
    static bool splitKey(const std::string& line, std::string& key, std::string& value);

    std::vector<std::string> m_lines;
    std::string m_eol = "\n";
    bool m_bom = false;
};

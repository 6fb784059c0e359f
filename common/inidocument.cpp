// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inidocument.h"

#include <algorithm>

namespace {

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs are trimmed: " \tab " gives "ab", and a line that is all blanks gives
    // an empty result.
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

char lowerAscii(char c)
{
    // Only ASCII A to Z are folded; the bytes of multibyte UTF-8 letters must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Line breaks inside a name or value would start new lines in the file.
std::string oneLine(std::string s)
{
    // Breaks become spaces rather than being removed, so "a\nb" becomes "a b".
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

}  // namespace

IniDocument::IniDocument(const std::string& text)
{
    std::string t = text;
    // A UTF-8 byte order mark is kept out of the lines and remembered, so text() writes it back.
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_bom = true;
        t.erase(0, 3);
    }
    // The line ending is judged from the first line alone: a "\r\n" there makes text() end every
    // line with "\r\n".
    size_t nl = t.find('\n');
    if (nl != std::string::npos && nl > 0 && t[nl - 1] == '\r')
        m_eol = "\r\n";
    size_t pos = 0;
    // A final "\n" adds no empty last line: "a\nb\n" gives the lines a and b, and text() ends each
    // line again, so the file comes back unchanged. Empty text gives no lines.
    while (pos < t.size()) {
        size_t end = t.find('\n', pos);
        if (end == std::string::npos)
            end = t.size();
        std::string line = t.substr(pos, end - pos);
        // A "\r" at a line's end is removed on every line, so keys and values never carry it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        pos = end + 1;
    }
}

bool IniDocument::sameName(const std::string& a, const std::string& b)
{
    // Names of different lengths never match; otherwise the bytes are compared with ASCII case
    // folded, so "Colour" matches "COLOUR".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string IniDocument::settingValue(const std::string& stored)
{
    std::string v = trimmed(stored);
    // Only one pair of quotes is removed, and only when the trimmed text starts and ends with one:
    // `  "a b" ` gives a b, while `"x` is kept as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string IniDocument::storedSetting(const std::string& value)
{
    const std::string single = oneLine(value);
    // Quotes are added only when reading back would otherwise change the value: "a" is stored as
    // a, while " a" is stored with quotes around it. A value that already has quotes at both ends
    // gets a second pair, so reading strips just the outer one.
    return settingValue(single) == single ? single : "\"" + single + "\"";
}

std::optional<std::string> IniDocument::sectionName(const std::string& line)
{
    std::string t = trimmed(line);
    // A line is a header only when its first non-blank character is "[" and a "]" follows; text
    // after the "]" is ignored, so "[Main] ; x" names Main.
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return trimmed(t.substr(1, close - 1));
}

bool IniDocument::splitKey(const std::string& line, std::string& key, std::string& value)
{
    size_t first = line.find_first_not_of(" \t");
    // A line whose first non-blank character is ";" or "#" is a comment, and a line without "=" is
    // not a key.
    if (first == std::string::npos || line[first] == ';' || line[first] == '#')
        return false;
    // The split is at the first "=", so "a=b=c" gives the key a and the value "b=c", with the
    // value's blanks kept.
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = trimmed(line.substr(0, eq));
    value = line.substr(eq + 1);
    return true;
}

std::optional<IniDocument::Range> IniDocument::findSection(const std::string& section) const
{
    const std::string wanted = trimmed(section);
    // Only the first section of that name is found. Its range runs to the next header line or to
    // the end of the file, and blank lines are included.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        auto name = sectionName(m_lines[i]);
        if (!name || !sameName(*name, wanted))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && !sectionName(m_lines[end]))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

bool IniDocument::hasSection(const std::string& section) const
{
    return findSection(section).has_value();
}

std::optional<std::string> IniDocument::value(const std::string& section, const std::string& key) const
{
    auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const std::string wanted = trimmed(key);
    std::string k, v;
    // The first matching key wins; any later duplicates in the section are not read.
    for (size_t i = range->header + 1; i < range->end; ++i)
        if (splitKey(m_lines[i], k, v) && sameName(k, wanted))
            return v;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> IniDocument::entries(const std::string& section) const
{
    std::vector<std::pair<std::string, std::string>> result;
    auto range = findSection(section);
    if (!range)
        return result;
    std::string k, v;
    for (size_t i = range->header + 1; i < range->end; ++i)
        if (splitKey(m_lines[i], k, v))
            result.emplace_back(k, v);
    return result;
}

std::vector<std::string> IniDocument::keys(const std::string& section) const
{
    std::vector<std::string> result;
    for (auto& entry : entries(section))
        result.push_back(std::move(entry.first));
    return result;
}

void IniDocument::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string cleanKey = trimmed(oneLine(key));
    const std::string line = cleanKey + "=" + oneLine(value);
    // The section is looked up by the same one-line form under which it would be created.
    auto range = findSection(oneLine(section));
    if (!range) {
        // A new section is separated from earlier content by one blank line, unless the file
        // already ends with a blank line or is empty.
        if (!m_lines.empty() && !trimmed(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + trimmed(oneLine(section)) + "]");
        m_lines.push_back(line);
        return;
    }
    std::string k, v;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (splitKey(m_lines[i], k, v) && sameName(k, cleanKey)) {
            // Keep the key as the file spells it.
            m_lines[i] = m_lines[i].substr(0, m_lines[i].find('=') + 1) + oneLine(value);
            return;
        }
    }
    // A new key goes after the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    size_t at = range->end;
    // For example, with the header at 0, a key at 1, blanks at 2 and 3 and the next header at 4,
    // end is 4 and at moves back to 2. The new key then goes at 2, ahead of the blanks. An empty
    // section gets the key right after its header.
    while (at > range->header + 1 && trimmed(m_lines[at - 1]).empty())
        --at;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

bool IniDocument::eraseSection(const std::string& section)
{
    bool erased = false;
    // The section is looked up again after each erase, because the indexes shift; this repeats
    // until no section of that name is left. The erase includes the section's trailing blank
    // lines.
    while (auto range = findSection(section)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        erased = true;
    }
    return erased;
}

std::string IniDocument::text() const
{
    // Every line gets a line ending, the last line included.
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    for (const auto& l : m_lines)
        out += l + m_eol;
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a settings or language file: the code page detection, the parse, every
// section's keys and values read the ways the programs read them (plain, as a setting, as a number,
// a colour, a font), and an edit written back and read again.
#include "common/inidocument.h"
#include "common/inifile.h"
#include "common/intparse.h"
#include "platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

namespace {

void readValue(const std::string& value)
{
    // A stored setting is one line: a value with a line break in it cannot come back unchanged.
    const std::string setting = IniDocument::settingValue(value);
    if (setting.find_first_of("\r\n") == std::string::npos)
        check(IniDocument::settingValue(IniDocument::storedSetting(setting)) == setting);
    TColor color = 0;
    if (StringToColor(value, color)) {
        TColor again = 0;
        check(StringToColor(ColorToString(color), again) && again == color);
    }
    FontDesc font;
    try {
        StrToFont(value, font);
    } catch (const FontConversionError&) {
        return;  // what the programs report and replace by the default font
    }
    // What is written must read back as the same font.
    FontDesc again;
    try {
        StrToFont(FontToStr(font), again);
    } catch (const FontConversionError&) {
        check(false);
    }
    check(FontToStr(again) == FontToStr(font));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text =
        platform::fileTextToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    IniDocument doc(text);
    // Sections come from the lines that name them.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t open = line.find('['), close = line.find(']');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        const std::string section = line.substr(open + 1, close - open - 1);
        for (const auto& [key, value] : doc.entries(section)) {
            check(doc.value(section, key).has_value());
            readValue(value);
        }
    }
    // An edit keeps every other line and reads back.
    const std::string section = "System";
    doc.setValue(section, "FuzzKey", "value = with \"quotes\"");
    const IniDocument reread(doc.text());
    check(reread.value(section, "FuzzKey") == std::optional<std::string>("value = with \"quotes\""));
    return 0;
}

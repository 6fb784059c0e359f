// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

// Settings-file helpers (plain C++; ringshare uses them). Every read and write opens the file
// anew; sections and keys are found without regard to case. Texts are UTF-8. A value reads
// without the blanks around it and without one pair of double quotes around the rest; a value
// written with blanks or quotes at its ends is stored in quotes, so it reads back as written.

using TColor = int32_t;  // 0x00BBGGRR, 0x80000000 + system colour index, clDefault, clNone

// A plain font description, independent of any toolkit.
struct FontDesc {
    std::string name = "宋体";
    int size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    TColor color = static_cast<TColor>(0x80000008);  // clWindowText
    int charset = 1;                                 // default character set
    bool operator==(const FontDesc&) const = default;
};

// "Unable to write to <file>"
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Invalid string to font conversion." or a number-conversion error.
class FontConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void SetIniFileName(const std::string& fileName);  // a bare name goes into the system folder
std::string IniFileName();                         // the full path in use

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def);
void WriteIniString(const std::string& section, const std::string& key, const std::string& value);
int ReadIniInteger(const std::string& section, const std::string& key, int def);
void WriteIniInteger(const std::string& section, const std::string& key, int value);
TColor ReadIniColor(const std::string& section, const std::string& key, TColor def);
void WriteIniColor(const std::string& section, const std::string& key, TColor value);
bool ReadIniBool(const std::string& section, const std::string& key, bool def);
void WriteIniBool(const std::string& section, const std::string& key, bool value);
std::string FontToStr(const FontDesc& font);
void StrToFont(const std::string& text, FontDesc& font);  // throws FontConversionError
void ReadIniFont(const std::string& section, const std::string& key, const FontDesc& def, FontDesc& font);
void WriteIniFont(const std::string& section, const std::string& key, const FontDesc& font);
void EraseIniSection(const std::string& section);
// Every key of a section in one read of the file: keys in ASCII lower case, values as
// ReadIniString reads them (the first of keys given twice).
std::map<std::string, std::string> ReadIniSection(const std::string& section);

// Colour names ("clNavy", "$00FF00AA") as the font strings use them.
std::string ColorToString(TColor color);
bool StringToColor(const std::string& text, TColor& color);  // false when not a name or number

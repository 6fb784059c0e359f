// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text code pages. Bytes that leave the programs towards peers (TCP protocol, shared call area,
// receipt printers) use the "ANSI" code page: GB18030 by default, UTF-8 when
// $RINGSUITE_CODEPAGE says "UTF-8". Inside the programs all text is UTF-8.
namespace platform {

bool isValidUtf8(std::string_view bytes);

std::string utf8ToGb18030(std::string_view utf8);     // unconvertible characters become '?'
std::string gb18030ToUtf8(std::string_view gb18030);  // invalid sequences become U+FFFD

// The ANSI code page in force ("GB18030" or "UTF-8") and conversions to and from it.
std::string ansiCodePageName();
std::string utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);

// Reading a text file of the suite (settings, language files): UTF-8 when valid, else GB18030.
std::string fileTextToUtf8(std::string_view bytes);

}  // namespace platform

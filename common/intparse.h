// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace common {

// An integer as the settings files store it: decimal, or hexadecimal after "0x", "0X" or "$";
// blanks around the number are allowed. Hexadecimal up to FFFFFFFF wraps into the 32-bit range
// (colour values). False when the text is not such a number.
bool parseInt(const std::string& text, int& out);

}  // namespace common

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/intparse.h"

#include <climits>
#include <cstdint>

namespace {

// Strips spaces and tabs only. An all-blank text gives an empty string, which parseInt refuses.
std::string trimmedBlanks(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

namespace common {

// Decimal, or hexadecimal after "0x", "0X" or "$"; blanks around the number are allowed.
// Hexadecimal values up to FFFFFFFF wrap into the 32-bit range as colour values need.
bool parseInt(const std::string& text, int& out)
{
    std::string t = trimmedBlanks(text);
    if (t.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    // The sign comes before any hexadecimal prefix, so "-$10" reads as -16.
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    int base = 10;
    if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (t.compare(i, 1, "$") == 0) {
        base = 16;
        i += 1;
    }
    // A sign or prefix with no digits after it, such as "$" or "-", is refused.
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base)
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checked after every digit, so v stays within 32 bits and the 64-bit accumulator cannot
        // overflow.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // Hexadecimal keeps the 32 bits as they are: "$FFFFFFFF" and "-$1" both give -1, and
    // "$80000008" gives the negative int with those bits.
    if (base == 16) {
        uint32_t u = static_cast<uint32_t>(v);
        out = static_cast<int>(negative ? (0u - u) : u);
        return true;
    }
    long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    // Decimal must fit in int: "4294967295" gets through the digit loop but is refused here.
    if (s < INT_MIN || s > INT_MAX)
        return false;
    out = static_cast<int>(s);
    return true;
}

}  // namespace common

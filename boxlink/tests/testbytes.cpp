// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbytes.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace boxtest {

using boxlink::Bytes;

// Whitespace is dropped first, so "FF55" and "F F 5 5" give the same bytes. The rest is read two
// digits at a time with base 16: "FF 55" becomes digits "FF55", which gives {0xFF, 0x55}.
Bytes hex(std::string_view text)
{
    Bytes out;
    std::string digits;
    for (char c : text) {
        // The cast to unsigned char is needed because std::isspace has undefined behaviour for
        // negative char values other than EOF.
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    }
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("odd number of hex digits");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(boxlink::ByteView bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        // Four chars hold " XX" and the terminator. Only the first byte has no leading space, so
        // {0xFF, 0x01} gives "FF 01".
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

Bytes ascii(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes withSum(Bytes body)
{
    unsigned sum = 0;
    for (auto b : body)
        sum += b;
    // The outer % 256 maps a sum that is already a multiple of 256 to 0 rather than 256. Example:
    // body {0x04, 0x02} sums to 6, so 250 (0xFA) is appended.
    body.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
    return body;
}

Bytes record(std::uint8_t type, const Bytes& data, int preamble)
{
    // The length byte is data.size() cut to eight bits, so data longer than 255 bytes wraps.
    Bytes body{type, static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    // The 0x55 preamble lies outside the checksum, which covers only type, length and data.
    return concat({Bytes(static_cast<std::size_t>(preamble), 0x55), withSum(body)});
}

Bytes sdmf(std::string_view date, std::string_view number, int preamble)
{
    return record(0x04, concat({ascii(date), ascii(number)}), preamble);
}

Bytes reply(const Bytes& payload)
{
    Bytes body{static_cast<std::uint8_t>(payload.size())};
    body.insert(body.end(), payload.begin(), payload.end());
    // The checksum covers the length byte and payload but not the four-byte header. For example,
    // reply(hex("00")) gives FF 55 AA 00 01 00 FF.
    return concat({hex("FF 55 AA 00"), withSum(body)});
}

} // namespace boxtest

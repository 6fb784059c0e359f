// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/bytes.h"

#include <string>
#include <string_view>

namespace boxtest {

// "FF 55 AA" -> bytes; spaces are optional.
boxlink::Bytes hex(std::string_view text);
// bytes -> "FF 55 AA"
std::string toHex(boxlink::ByteView bytes);

boxlink::Bytes ascii(std::string_view text);
boxlink::Bytes concat(std::initializer_list<boxlink::Bytes> parts);

// Appends the byte that makes the sum of `body` zero; computed here, apart from the code under test.
boxlink::Bytes withSum(boxlink::Bytes body);

// A call record with `preamble` bytes of 0x55 in front of `type, L, data, checksum`.
boxlink::Bytes record(std::uint8_t type, const boxlink::Bytes& data, int preamble = 6);
// A single-data record: date text then number.
boxlink::Bytes sdmf(std::string_view date, std::string_view number, int preamble = 6);
// A box reply frame carrying `payload`.
boxlink::Bytes reply(const boxlink::Bytes& payload);

} // namespace boxtest

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/testenvironment.h"

// The area file read back byte by byte, decoded at the documented offsets without any code of
// the library: what another program on the machine would see.
struct RawArea {
    std::vector<uint8_t> bytes;

    static std::string path() { return testenv::runDir() + "/ShareVeskTeleNo"; }

    static RawArea load()
    {
        std::ifstream in(path(), std::ios::binary);
        return {std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
    }

    int16_t count() const { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }
    int32_t i32(std::size_t at) const
    {
        return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                    static_cast<uint32_t>(bytes[at + 3]) << 24);
    }
    std::string text(std::size_t at) const
    {
        return std::string(bytes.begin() + at + 1, bytes.begin() + at + 1 + bytes[at]);
    }
    std::size_t entry(int i) const { return 76 + 32 * static_cast<std::size_t>(i); }
    std::string teleNo(int i) const { return text(entry(i)); }
    double callTime(int i) const
    {
        uint64_t v = 0;
        for (int b = 7; b >= 0; --b)
            v = v << 8 | bytes[entry(i) + 24 + b];
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simencoder.h"

#include <cstdint>
#include <optional>

namespace boxsim {

// A command frame from the PC: FF 55 AA FF, length, code, data, checksum.
struct PcFrame {
    bool checksumOk = false;
    std::uint8_t code = 0;
    Bytes data;
    Bytes raw;
};

// Cuts the PC's command frames out of the bytes that arrive on the line.
class PcFrameReader {
public:
    void append(const std::uint8_t* bytes, std::size_t count);
    std::optional<PcFrame> next();

private:
    Bytes m_bytes;
};

} // namespace boxsim

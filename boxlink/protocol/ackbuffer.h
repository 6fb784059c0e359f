// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/bytes.h"

#include <cstddef>

namespace boxlink {

// Tells when to acknowledge a live record with E2. Fed the same serial bytes as the receive buffer
// while acknowledgement mode is on (never the bytes of an upload, so uploaded records are not
// acknowledged). At most one acknowledgement per arrival of bytes; the checksum does not matter.
class AckBuffer {
public:
    static constexpr std::size_t kCutAbove = 255;
    static constexpr std::size_t kKeepNewest = 240;

    // Appends one arrival; true when one E2 frame is to be written now.
    bool arrive(ByteView bytes);

    const Bytes& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }

private:
    Bytes m_bytes;
};

} // namespace boxlink

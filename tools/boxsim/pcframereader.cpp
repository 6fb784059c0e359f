// SPDX-License-Identifier: GPL-3.0-or-later
#include "pcframereader.h"

#include <algorithm>
#include <array>

namespace boxsim {

namespace {
// The four bytes that open every PC command frame; the byte after them counts the code and the
// data together.
constexpr std::array<std::uint8_t, 4> kMarker{0xFF, 0x55, 0xAA, 0xFF};
}

// Bytes are only buffered here; nothing is parsed until next() is called.
void PcFrameReader::append(const std::uint8_t* bytes, std::size_t count)
{
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

std::optional<PcFrame> PcFrameReader::next()
{
    for (;;) {
        const auto at = std::search(m_bytes.begin(), m_bytes.end(), kMarker.begin(), kMarker.end());
        // With no marker anywhere, at most the last three bytes are kept, since they could be the
        // first three of a marker cut between two reads.
        if (at == m_bytes.end()) {
            // Keep what may be the beginning of a marker.
            const std::size_t keep = std::min<std::size_t>(m_bytes.size(), kMarker.size() - 1);
            m_bytes.erase(m_bytes.begin(), m_bytes.end() - static_cast<std::ptrdiff_t>(keep));
            return std::nullopt;
        }
        m_bytes.erase(m_bytes.begin(), at);
        // The marker has been found but its length byte has not come yet; the marker stays at the
        // front for the next call.
        if (m_bytes.size() < 5)
            return std::nullopt;
        const std::size_t len = m_bytes[4];
        if (len == 0) { // not a frame; look for the next marker
            // Dropping only the first byte makes the next search start just past it, so a marker
            // that begins inside this one is still found.
            m_bytes.erase(m_bytes.begin());
            continue;
        }
        // For FF 55 AA FF 01 D0 00, len 1 covers the code alone, so total is 7 and the data is
        // empty.
        const std::size_t total = 4 + 1 + len + 1;
        if (m_bytes.size() < total)
            return std::nullopt;

        PcFrame frame;
        frame.raw.assign(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(total));
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(total));
        unsigned sum = 0;
        for (std::size_t i = 4; i < total; ++i)
            sum += frame.raw[i];
        // Length, code, data and checksum must sum to zero modulo 256; in that example 01 + D0 +
        // 00 is D1, so the frame is flagged bad but still returned.
        frame.checksumOk = (sum & 0xFFu) == 0;
        frame.code = frame.raw[5];
        frame.data.assign(frame.raw.begin() + 6, frame.raw.end() - 1);
        return frame;
    }
}

} // namespace boxsim

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/ackbuffer.h"

#include "boxlink/protocol/recordextractor.h"

namespace boxlink {

bool AckBuffer::arrive(ByteView bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());

    // Unlike the receive buffer, an incomplete record leaves the noise in front of it in place; a
    // broken record start goes as it goes there, so that it cannot hold back the records behind it.
    Extraction found = extractRecord(m_bytes);
    while (found.status == Extraction::Status::Dropped) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(found.consumed));
        found = extractRecord(m_bytes);
    }
    const bool acknowledge = found.found();
    if (acknowledge)
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(found.consumed));

    if (m_bytes.size() > kCutAbove)
        m_bytes.erase(m_bytes.begin(), m_bytes.end() - static_cast<std::ptrdiff_t>(kKeepNewest));
    return acknowledge;
}

}  // namespace boxlink

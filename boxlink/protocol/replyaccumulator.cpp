// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/replyaccumulator.h"

#include <algorithm>

namespace boxlink {

ReplySearch ReplyAccumulator::append(ByteView bytes)
{
    // After a bad first reply, every later call reports BadChecksum without keeping the new bytes.
    if (m_settled) {
        ReplySearch bad;
        bad.status = ReplySearch::Status::BadChecksum;
        return bad;
    }
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    ReplySearch result = findReply(m_bytes);

    if (result.status == ReplySearch::Status::NotFound) {
        // Keep only what may be the start of a marker.
        const std::size_t keep = std::min(m_bytes.size(), kReplyMarker.size() - 1);
        // With a marker of n bytes, the newest n - 1 stay, in case the marker is split across two
        // arrivals.
        m_bytes.erase(m_bytes.begin(), m_bytes.end() - static_cast<std::ptrdiff_t>(keep));
    } else {
        const auto marker =
            std::search(m_bytes.begin(), m_bytes.end(), kReplyMarker.begin(), kReplyMarker.end());
        // Bytes before the first marker are dropped, and only a bad reply settles the accumulator.
        m_bytes.erase(m_bytes.begin(), marker);
        m_settled = result.status == ReplySearch::Status::BadChecksum;
    }
    return result;
}

} // namespace boxlink

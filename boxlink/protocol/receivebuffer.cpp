// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/receivebuffer.h"

#include "boxlink/protocol/recordextractor.h"

#include <algorithm>

namespace boxlink {

void ReceiveBuffer::append(ByteView bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ReceiveBuffer::cutToNewest()
{
    if (m_bytes.size() > kCutAbove)
        dropFront(m_bytes.size() - kKeepNewest);
}

void ReceiveBuffer::cutForUpload()
{
    // Repeated so that one large arrival cannot leave the buffer longer than the rule allows.
    while (m_bytes.size() >= kUploadCutAt)
        dropFront(kUploadDrop);
}

Taken ReceiveBuffer::extractAll(bool linePaused)
{
    Taken taken;
    // Bytes are consumed from the front one run at a time; drop them all at the end.
    std::size_t pos = 0;
    for (;;) {
        Extraction found = extractRecord(ByteView(m_bytes).subspan(pos), linePaused);
        pos += found.consumed;
        if (found.status == Extraction::Status::Found) {
            taken.records.push_back(std::move(found.record));
        } else if (found.status == Extraction::Status::Dropped) {
            taken.droppedBytes += found.consumed - found.recordStart;
        } else {
            taken.waiting = found.status == Extraction::Status::Incomplete;
            break;
        }
    }
    dropFront(pos);
    return taken;
}

Taken ReceiveBuffer::takeArrival(ByteView bytes)
{
    append(bytes);
    Taken taken = extractAll();
    cutToNewest();
    // The cut may have taken the start of the waiting record.
    taken.waiting = taken.waiting && extractRecord(m_bytes).status == Extraction::Status::Incomplete;
    return taken;
}

void ReceiveBuffer::dropFront(std::size_t count)
{
    count = std::min(count, m_bytes.size());
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace boxlink

/*
 * Holds the bytes received from the box between arrivals and takes at most one record out per
 * arrival, with the length cut run either before or after that extraction. cutOrderFor picks the
 * order: extraction comes first only for the client on the serial path. The upload cut is a
 * separate, repeated cut used instead while stored records arrive.
 */
#include "boxlink/receivebuffer.h"

#include "boxlink/recordextractor.h"

#include <algorithm>

namespace boxlink {

CutOrder cutOrderFor(BoxProgram program, ReceivePath path)
{
    if (program == BoxProgram::Client && path == ReceivePath::Serial)
        return CutOrder::AfterExtraction;
    return CutOrder::BeforeExtraction;
}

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

std::optional<BoxRecord> ReceiveBuffer::extract()
{
    Extraction found = extractRecord(m_bytes);
    // The noise in front of a record start is dropped even when the record is still incomplete,
    // because consumed then equals recordStart.
    dropFront(found.consumed);
    if (!found.found())
        return std::nullopt;
    return std::move(found.record);
}

std::optional<BoxRecord> ReceiveBuffer::takeArrival(ByteView bytes, CutOrder order)
{
    append(bytes);
    if (order == CutOrder::BeforeExtraction)
        cutToNewest();
    auto record = extract();
    if (order == CutOrder::AfterExtraction)
        cutToNewest();
    return record;
}

void ReceiveBuffer::dropFront(std::size_t count)
{
    count = std::min(count, m_bytes.size());
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace boxlink

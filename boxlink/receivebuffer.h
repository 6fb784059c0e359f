#pragma once

#include "boxlink/boxprogram.h"
#include "boxlink/boxrecord.h"
#include "boxlink/bytes.h"

#include <cstddef>
#include <optional>

namespace boxlink {

// When the length cut runs relative to the record extraction of an arrival.
enum class CutOrder {
    BeforeExtraction,
    AfterExtraction,
};

// ringwatch cuts before extracting; ringdesk cuts after it on the serial path, before it over USB.
CutOrder cutOrderFor(BoxProgram program, ReceivePath path);

// The bytes received from the box that have not yet formed a record. Kept short by length cuts.
class ReceiveBuffer {
public:
    static constexpr std::size_t kCutAbove = 255;    // longer than this ...
    static constexpr std::size_t kKeepNewest = 240;  // ... keeps only the newest 240
    static constexpr std::size_t kUploadCutAt = 256; // during an upload, from this length ...
    static constexpr std::size_t kUploadDrop = 199;  // ... the oldest 199 go

    void append(ByteView bytes);

    // The ordinary cut.
    void cutToNewest();
    // The cut used while stored records are uploaded.
    void cutForUpload();

    // One extraction run: drops the noise in front of a record and takes out at most one record.
    std::optional<BoxRecord> extract();

    // One arrival of bytes: append, then extract once with the cut in the given order.
    std::optional<BoxRecord> takeArrival(ByteView bytes, CutOrder order);

    const Bytes& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }

private:
    void dropFront(std::size_t count);

    Bytes m_bytes;
};

} // namespace boxlink

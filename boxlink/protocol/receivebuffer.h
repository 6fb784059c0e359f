// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxrecord.h"
#include "boxlink/protocol/bytes.h"

#include <cstddef>
#include <vector>

namespace boxlink {

// What one extraction run took out of the receive buffer.
struct Taken {
    std::vector<BoxRecord> records;  // every complete record, oldest first
    std::size_t droppedBytes = 0;    // bytes of broken record starts dropped to resynchronise
    bool waiting = false;            // an incomplete record start is left, waiting for more bytes
};

// The bytes received from the box that have not yet formed a record. Every complete record is taken
// out at each arrival; only then is the buffer cut, so that no complete record is ever cut away.
class ReceiveBuffer {
public:
    static constexpr std::size_t kCutAbove = 255;     // longer than this ...
    static constexpr std::size_t kKeepNewest = 240;   // ... keeps only the newest 240
    static constexpr std::size_t kUploadCutAt = 256;  // during an upload, from this length ...
    static constexpr std::size_t kUploadDrop = 199;   // ... the oldest 199 go

    void append(ByteView bytes);

    // The ordinary cut.
    void cutToNewest();
    // The cut used while stored records are uploaded.
    void cutForUpload();

    // Drops the noise in front of records and takes out every complete record. With `linePaused`
    // (no byte came for a while) an incomplete record start is dropped too.
    Taken extractAll(bool linePaused = false);

    // One arrival of bytes: append, take out every record, then the ordinary cut.
    Taken takeArrival(ByteView bytes);

    const Bytes& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }

private:
    void dropFront(std::size_t count);

    Bytes m_bytes;
};

}  // namespace boxlink

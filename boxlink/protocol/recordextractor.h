// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxrecord.h"
#include "boxlink/protocol/bytes.h"

#include <cstddef>
#include <optional>

namespace boxlink {

// Result of looking for one call record at the front of received bytes.
struct Extraction {
    enum class Status {
        NoSync,      // no preamble window anywhere: keep every byte
        Incomplete,  // a record starts at `recordStart` but has not fully arrived
        Found,
        Dropped,  // a broken record start: drop `consumed` bytes and look again
    };
    Status status = Status::NoSync;
    // Where the preamble window of the record starts; bytes before it are noise.
    std::size_t recordStart = 0;
    // Bytes to drop from the front: the noise, plus the record itself when found, or up to the next
    // preamble window when dropped.
    std::size_t consumed = 0;
    BoxRecord record;  // only for Found

    bool found() const { return status == Status::Found; }
};

// Finds the first record in `bytes`. A window of seven bytes starts a record when bytes 1 to 5 are
// 0x55, byte 6 has every bit of 0x55 set (a receiver may see the last preamble byte distorted by the
// mark signal that follows) and byte 7 is a message type. The record is complete when at least
// max(8, L + 3) bytes follow from its message type byte. A bad checksum is reported, not refused.
//
// A line that drops out mid-record leaves a start whose length byte promises bytes that never come;
// the records after it must not become its body. So a start is Dropped (up to the next window) when:
// - it is incomplete and a later window starts a complete record with a good checksum;
// - it is complete with a bad checksum and another window starts inside it;
// - it is incomplete and `linePaused` says no byte came for a while.
Extraction extractRecord(ByteView bytes, bool linePaused = false);

// The length of the preamble window in front of the message type.
inline constexpr std::size_t kSyncWindow = 7;

}  // namespace boxlink

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace boxlink {

// Command codes the PC sends to the box.
enum class BoxCommand : std::uint8_t {
    LineCheck = 0xD0,
    Dial = 0xD1,
    StoredCount = 0xD2,
    Upload = 0xD3,
    Acknowledge = 0xE2,
};

inline constexpr std::array<std::uint8_t, 4> kCommandMarker{0xFF, 0x55, 0xAA, 0xFF};
inline constexpr std::array<std::uint8_t, 4> kReplyMarker{0xFF, 0x55, 0xAA, 0x00};

// The letter the box's power-up version text starts with; the text ends with a carriage return.
inline constexpr char kVersionMarker = 'V';

// Longest digit string one dial frame can carry (the length byte also counts the command code).
inline constexpr std::size_t kMaxDialDigits = 254;

// The byte that makes the 8-bit sum of `bytes` and itself zero.
std::uint8_t checksumFor(ByteView bytes);

// True when the 8-bit sum of `bytes` is zero.
bool sumsToZero(ByteView bytes);

// marker, L, code, data, checksum. `data` must hold at most 254 bytes.
Bytes commandFrame(BoxCommand code, ByteView data = {});

// The D1 frame for `digits`; nothing when there are no digits or more than kMaxDialDigits.
std::optional<Bytes> dialFrame(std::string_view digits);

// What the reply search found in an accumulator of received bytes. Only the first reply marker
// counts: when it is incomplete or its checksum is bad, later markers are not looked at.
struct ReplySearch {
    enum class Status {
        NotFound,    // no reply marker yet
        Incomplete,  // marker found, not all of the reply has arrived
        BadChecksum, // all bytes there, but they do not sum to zero
        Complete,
    };
    Status status = Status::NotFound;
    Bytes payload; // only for Complete

    bool complete() const { return status == Status::Complete; }
};

ReplySearch findReply(ByteView accumulator);

} // namespace boxlink

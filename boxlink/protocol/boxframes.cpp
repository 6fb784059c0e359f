// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/boxframes.h"

#include <algorithm>
#include <cassert>

namespace boxlink {

namespace {

std::uint8_t sum8(ByteView bytes)
{
    // Adds in an unsigned int and keeps the low byte, which is the sum modulo 256.
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(sum);
}

} // namespace

std::uint8_t checksumFor(ByteView bytes)
{
    // Bytes 01 D0 sum to D1, giving 0x100 - 0xD1 = 0x2F; a zero sum gives 0x100, which truncates
    // to 0.
    return static_cast<std::uint8_t>(0x100 - sum8(bytes));
}

bool sumsToZero(ByteView bytes)
{
    return sum8(bytes) == 0;
}

Bytes commandFrame(BoxCommand code, ByteView data)
{
    // At most 254 data bytes keep the length byte, which is the data size plus one for the code,
    // within 255.
    assert(data.size() <= kMaxDialDigits);
    Bytes frame(kCommandMarker.begin(), kCommandMarker.end());
    frame.push_back(static_cast<std::uint8_t>(data.size() + 1));
    frame.push_back(static_cast<std::uint8_t>(code));
    frame.insert(frame.end(), data.begin(), data.end());
    // The checksum covers the length, the code and the data but not the marker, so a LineCheck
    // frame is FF 55 AA FF 01 D0 2F.
    frame.push_back(checksumFor(ByteView(frame).subspan(kCommandMarker.size())));
    return frame;
}

std::optional<Bytes> dialFrame(std::string_view digits)
{
    if (digits.empty() || digits.size() > kMaxDialDigits)
        return std::nullopt;
    // Each digit character goes out as its byte value.
    const auto* p = reinterpret_cast<const std::uint8_t*>(digits.data());
    return commandFrame(BoxCommand::Dial, ByteView(p, digits.size()));
}

ReplySearch findReply(ByteView acc)
{
    ReplySearch result;
    const auto marker = std::search(acc.begin(), acc.end(), kReplyMarker.begin(), kReplyMarker.end());
    if (marker == acc.end())
        return result;

    // rest begins at the length byte just after the marker.
    const ByteView rest = acc.subspan(static_cast<std::size_t>(marker - acc.begin()) + kReplyMarker.size());
    // The length byte, the payload and the checksum; never fewer than three bytes.
    if (rest.size() < 3 || rest.size() < std::size_t{rest[0]} + 2) {
        result.status = ReplySearch::Status::Incomplete;
        return result;
    }
    const std::size_t len = rest[0];
    // The sum runs over the length byte, the payload and the checksum: rest 01 42 BD sums to 0x100
    // and yields payload 42.
    if (!sumsToZero(rest.first(len + 2))) {
        result.status = ReplySearch::Status::BadChecksum;
        return result;
    }
    result.status = ReplySearch::Status::Complete;
    result.payload.assign(rest.begin() + 1, rest.begin() + 1 + static_cast<std::ptrdiff_t>(len));
    return result;
}

} // namespace boxlink

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/recordextractor.h"

#include "boxlink/protocol/boxframes.h"

#include <algorithm>

namespace boxlink {

namespace {

bool windowMatches(ByteView w)
{
    for (std::size_t i = 0; i < 5; ++i) {
        if (w[i] != 0x55)
            return false;
    }
    return (w[5] & 0x55) == 0x55 && (w[6] == kSingleDataMessage || w[6] == kMultipleDataMessage);
}

std::string textOf(ByteView bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The value of the parameter whose type byte is the first byte equal to `type` anywhere in the
// message (type, length and data); cut at the end of the message.
std::optional<std::string> searchParameter(ByteView message, std::uint8_t type)
{
    const auto at = std::find(message.begin(), message.end(), type);
    if (at == message.end())
        return std::nullopt;
    const std::size_t lenPos = static_cast<std::size_t>(at - message.begin()) + 1;
    if (lenPos >= message.size())
        return std::string();
    const std::size_t valuePos = lenPos + 1;
    const std::size_t len = std::min<std::size_t>(message[lenPos], message.size() - valuePos);
    return textOf(message.subspan(valuePos, len));
}

// The name parameter, found by walking the parameter list (a name is free text: searching for its
// type byte would find it inside other values).
std::string nameParameter(ByteView message)
{
    std::size_t pos = 2;
    while (pos + 1 < message.size()) {
        const std::uint8_t type = message[pos];
        const std::size_t valuePos = pos + 2;
        const std::size_t len = std::min<std::size_t>(message[pos + 1], message.size() - valuePos);
        if (type == kParamName)
            return textOf(message.subspan(valuePos, len));
        pos = valuePos + len;
    }
    return {};
}

void readFields(ByteView message, BoxRecord& record)
{
    const ByteView data = message.subspan(2);
    if (record.messageType == kSingleDataMessage) {
        const std::size_t dateLen = std::min<std::size_t>(8, data.size());
        record.dateText = textOf(data.first(dateLen));
        record.number = textOf(data.subspan(dateLen));
        return;
    }
    record.dateText = searchParameter(message, kParamDateTime).value_or(std::string());
    if (auto number = searchParameter(message, kParamNumber)) {
        record.number = *number;
    } else if (auto digits = searchParameter(message, kParamDtmf)) {
        record.number = *digits;
        record.isDtmf = true;
    }
    record.name = nameParameter(message);
}

// Where the window at or after `from` starts, or npos.
std::size_t findWindow(ByteView bytes, std::size_t from)
{
    if (bytes.size() < kSyncWindow)
        return std::string::npos;
    for (std::size_t start = from; start + kSyncWindow <= bytes.size(); ++start) {
        if (windowMatches(bytes.subspan(start, kSyncWindow)))
            return start;
    }
    return std::string::npos;
}

// The length of the record whose window starts at `start`, window included, or 0 while incomplete.
std::size_t completeLength(ByteView bytes, std::size_t start)
{
    const ByteView fromType = bytes.subspan(start + kSyncWindow - 1);
    if (fromType.size() < 8 || fromType.size() < std::size_t{fromType[1]} + 3)
        return 0;
    return kSyncWindow - 1 + fromType[1] + 3;
}

bool checksumGood(ByteView bytes, std::size_t start, std::size_t length)
{
    return sumsToZero(bytes.subspan(start + kSyncWindow - 1, length - (kSyncWindow - 1)));
}

// A later window that starts a complete record with a good checksum, or npos.
std::size_t laterGoodRecord(ByteView bytes, std::size_t after)
{
    for (std::size_t at = findWindow(bytes, after + 1); at != std::string::npos;
         at = findWindow(bytes, at + 1)) {
        const std::size_t length = completeLength(bytes, at);
        if (length != 0 && checksumGood(bytes, at, length))
            return at;
    }
    return std::string::npos;
}

Extraction dropUpTo(Extraction result, ByteView bytes, std::size_t at)
{
    result.status = Extraction::Status::Dropped;
    result.consumed = at == std::string::npos ? bytes.size() : at;
    return result;
}

}  // namespace

Extraction extractRecord(ByteView bytes, bool linePaused)
{
    Extraction result;
    const std::size_t start = findWindow(bytes, 0);
    if (start == std::string::npos)
        return result;

    result.recordStart = start;
    result.consumed = start;
    result.status = Extraction::Status::Incomplete;

    const std::size_t length = completeLength(bytes, start);
    if (length == 0) {
        const std::size_t later = laterGoodRecord(bytes, start);
        if (later != std::string::npos)
            return dropUpTo(result, bytes, later);
        if (linePaused)
            return dropUpTo(result, bytes, findWindow(bytes, start + 1));
        return result;
    }

    const bool good = checksumGood(bytes, start, length);
    if (!good) {
        const std::size_t inside = findWindow(bytes, start + 1);
        if (inside != std::string::npos && inside < start + length)
            return dropUpTo(result, bytes, inside);
    }

    const std::size_t typePos = start + kSyncWindow - 1;
    const ByteView fromType = bytes.subspan(typePos);
    const std::size_t len = fromType[1];
    result.status = Extraction::Status::Found;
    result.consumed = start + length;
    result.record.messageType = fromType[0];
    result.record.checksumOk = good;
    readFields(fromType.first(len + 2), result.record);  // type, length, data
    return result;
}

}  // namespace boxlink

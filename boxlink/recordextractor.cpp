/*
 * Finds the first call record in received bytes by scanning for the seven-byte preamble window,
 * waiting until the record's length byte is covered, and reading the date and number out of it.
 * The checksum result is stored on the record but never refuses it. Single-data messages hold a
 * fixed eight-character date followed by the number, while multiple-data messages are read by
 * searching for parameter type bytes.
 */
#include "boxlink/recordextractor.h"

#include "boxlink/boxframes.h"

#include <algorithm>

namespace boxlink {

namespace {

bool windowMatches(ByteView w)
{
    for (std::size_t i = 0; i < 5; ++i) {
        if (w[i] != 0x55)
            return false;
    }
    // The sixth byte only needs every 0x55 bit set, so both 0x55 and 0xFF pass.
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
    // A length byte that overruns the message is cut: a length of 10 with 4 bytes left gives 4
    // characters.
    const std::size_t len = std::min<std::size_t>(message[lenPos], message.size() - valuePos);
    return textOf(message.subspan(valuePos, len));
}

void readFields(ByteView message, BoxRecord& record)
{
    const ByteView data = message.subspan(2);
    if (record.messageType == kSingleDataMessage) {
        // Fewer than eight data bytes give a shorter date and an empty number.
        const std::size_t dateLen = std::min<std::size_t>(8, data.size());
        record.dateText = textOf(data.first(dateLen));
        record.number = textOf(data.subspan(dateLen));
        return;
    }
    record.dateText = searchParameter(message, kParamDateTime).value_or(std::string());
    // A number parameter wins over DTMF digits, so isDtmf is set only when no number parameter is
    // found.
    if (auto number = searchParameter(message, kParamNumber)) {
        record.number = *number;
    } else if (auto digits = searchParameter(message, kParamDtmf)) {
        record.number = *digits;
        record.isDtmf = true;
    }
}

} // namespace

Extraction extractRecord(ByteView bytes)
{
    Extraction result;
    if (bytes.size() < kSyncWindow)
        return result;

    std::size_t start = 0;
    const std::size_t lastStart = bytes.size() - kSyncWindow;
    while (start <= lastStart && !windowMatches(bytes.subspan(start, kSyncWindow)))
        ++start;
    if (start > lastStart)
        return result;

    result.recordStart = start;
    result.consumed = start;
    result.status = Extraction::Status::Incomplete;

    const std::size_t typePos = start + kSyncWindow - 1;
    const ByteView fromType = bytes.subspan(typePos);
    // At least eight bytes from the type byte are required even when the length byte promises
    // fewer.
    if (fromType.size() < 8)
        return result;
    const std::size_t len = fromType[1];
    if (fromType.size() < len + 3)
        return result;

    const ByteView message = fromType.first(len + 2); // type, length, data
    result.status = Extraction::Status::Found;
    // For example, a window at 2 with length 5 puts the type at 8 and gives consumed 8 + 5 + 3 =
    // 16, taking the type, length, five data bytes and the closing byte that the checksum sum
    // includes.
    result.consumed = typePos + len + 3;
    result.record.messageType = fromType[0];
    result.record.checksumOk = sumsToZero(fromType.first(len + 3));
    readFields(message, result.record);
    return result;
}

} // namespace boxlink

// SPDX-License-Identifier: GPL-3.0-or-later
#include "simencoder.h"

#include <stdexcept>

namespace boxsim {

namespace {

// Count of 0x55 bytes sent ahead of each data message; the checksum starts after them.
constexpr int kPreambleBytes = 8;

// A length goes into one byte; a longer value cannot be framed.
void checkLength(std::size_t length)
{
    if (length > 255)
        throw std::length_error("more than 255 bytes cannot be framed");
}

// A parameter is its type, one length byte and the text, so each one adds two bytes to the message
// data besides its text.
void appendParameter(Bytes& data, std::uint8_t type, const std::string& value)
{
    checkLength(value.size());
    data.push_back(type);
    data.push_back(static_cast<std::uint8_t>(value.size()));
    data.insert(data.end(), value.begin(), value.end());
}

// Returns the byte that brings the sum of bytes from `from` on, plus itself, to zero modulo 256:
// for a length 02 and payload 00 00 the sum is 2 and the byte FE.
std::uint8_t zeroSumByte(const Bytes& bytes, std::size_t from)
{
    unsigned sum = 0;
    for (std::size_t i = from; i < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(-sum & 0xFFu);
}

} // namespace

Bytes dataMessage(std::uint8_t type, const Bytes& data, bool damageChecksum)
{
    checkLength(data.size());
    // Passing the preamble size as the start keeps the preamble out of the checksum.
    Bytes out(kPreambleBytes, 0x55);
    out.push_back(type);
    out.push_back(static_cast<std::uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    std::uint8_t sum = zeroSumByte(out, kPreambleBytes);
    // Adding 0x5A, which is not a multiple of 256, always leaves a nonzero total, so a damaged
    // message never passes the check.
    if (damageChecksum)
        sum = static_cast<std::uint8_t>(sum + 0x5A);
    out.push_back(sum);
    return out;
}

Bytes singleDataRecord(const std::string& date, const std::string& number, bool damageChecksum)
{
    // No separator: the eight date characters run straight into the number, so the data length is
    // 8 plus the number's length.
    Bytes data(date.begin(), date.end());
    data.insert(data.end(), number.begin(), number.end());
    return dataMessage(0x04, data, damageChecksum);
}

Bytes multipleDataRecord(const std::string& date, const std::string& number, const std::string& name,
                         bool damageChecksum)
{
    Bytes data;
    appendParameter(data, 0x01, date);
    appendParameter(data, 0x02, number);
    // An empty name leaves the parameter out rather than sending one of length zero.
    if (!name.empty())
        appendParameter(data, 0x07, name);
    return dataMessage(0x80, data, damageChecksum);
}

Bytes dtmfRecord(const std::string& date, const std::string& digits, bool damageChecksum)
{
    Bytes data;
    appendParameter(data, 0x01, date);
    appendParameter(data, 0x03, digits);
    return dataMessage(0x80, data, damageChecksum);
}

Bytes replyFrame(const Bytes& payload)
{
    checkLength(payload.size());
    // Here the marker ends in 00, unlike the PC's frames; the checksum covers the length byte on,
    // not the marker.
    Bytes out{0xFF, 0x55, 0xAA, 0x00, static_cast<std::uint8_t>(payload.size())};
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(zeroSumByte(out, 4));
    return out;
}

} // namespace boxsim

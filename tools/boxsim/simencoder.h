// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frames as the box sends them. Written apart from the suite's protocol code on purpose, so that
// the simulator and the receiver check each other.

#include <cstdint>
#include <string>
#include <vector>

namespace boxsim {

using Bytes = std::vector<std::uint8_t>;

// Every function throws std::length_error for data, a parameter or a payload longer than 255 bytes,
// which the one-byte lengths cannot carry.

// Caller-ID data message (ETSI EN 300 659-3): the checksum makes type, length, data and itself sum to
// zero modulo 256.
Bytes dataMessage(std::uint8_t type, const Bytes& data, bool damageChecksum);

// Single-data message: MMDDhhmm then the number.
Bytes singleDataRecord(const std::string& date, const std::string& number, bool damageChecksum);

// Multiple-data message: date (0x01), number (0x02), optionally a name (0x07).
Bytes multipleDataRecord(const std::string& date, const std::string& number, const std::string& name,
                         bool damageChecksum);

// Multiple-data message with the date and the keyed digits (0x03).
Bytes dtmfRecord(const std::string& date, const std::string& digits, bool damageChecksum);

// FF 55 AA 00, length, payload, checksum over length and payload.
Bytes replyFrame(const Bytes& payload);

} // namespace boxsim

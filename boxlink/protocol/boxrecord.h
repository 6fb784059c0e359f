// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace boxlink {

// Message types of the caller-ID data messages (ETSI EN 300 659-3).
inline constexpr std::uint8_t kSingleDataMessage = 0x04;
inline constexpr std::uint8_t kMultipleDataMessage = 0x80;

// Parameter types of a multiple-data message that the receiver reads.
inline constexpr std::uint8_t kParamDateTime = 0x01;
inline constexpr std::uint8_t kParamNumber = 0x02;
inline constexpr std::uint8_t kParamDtmf = 0x03;
inline constexpr std::uint8_t kParamName = 0x07;

// One call record as read from the box.
struct BoxRecord {
    std::uint8_t messageType = 0;
    std::string dateText;  // MMDDhhmm as sent, possibly short or empty
    std::string number;    // caller number or keyed digits, possibly empty
    bool isDtmf = false;   // number came from a DTMF-digits parameter
    bool checksumOk = false;
    std::string name;  // caller name of a multiple-data message, as sent; empty when none

    bool operator==(const BoxRecord&) const = default;
};

}  // namespace boxlink

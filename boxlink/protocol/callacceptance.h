// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxrecord.h"

#include <string_view>

namespace boxlink {

// What becomes of an extracted record.
enum class Acceptance {
    Ignore,     // not a call
    Call,       // deliver as an incoming call
    TypeDigits, // client only: type the keyed digits into the focused window instead
};

// The rules of the owning program that the decision reads; the defaults are the strict ones.
struct AcceptanceRules {
    bool trustChecksummed = false;    // any checksummed record with a number is a call, however short
    bool dotsInDamagedNumber = true;  // a damaged record's number may hold dots and still count
    bool sendDtmfByKeyboard = false;  // keyed digits of a trusted record are typed, not delivered
};

Acceptance acceptRecord(const BoxRecord& record, const AcceptanceRules& rules = {});

// A non-empty text made only of 0 to 9 and '.'.
bool isDigitsAndDots(std::string_view text);

// A non-empty text made only of 0 to 9.
bool isDigits(std::string_view text);

} // namespace boxlink

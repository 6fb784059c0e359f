#pragma once

#include "boxlink/boxprogram.h"
#include "boxlink/boxrecord.h"

#include <string_view>

namespace boxlink {

// What becomes of an extracted record.
enum class Acceptance {
    Ignore,     // not a call
    Call,       // deliver as an incoming call
    TypeDigits, // client only: type the keyed digits into the focused window instead
};

// Settings of the owning program that the decision reads.
struct AcceptanceOptions {
    bool sendDtmfByKeyboard = false; // the client's SendDTMFByKeyboard
};

Acceptance acceptRecord(const BoxRecord& record, BoxProgram program, const AcceptanceOptions& options = {});

// A non-empty text made only of 0 to 9 and '.'.
bool isDigitsAndDots(std::string_view text);

// A non-empty text made only of 0 to 9.
bool isDigits(std::string_view text);

} // namespace boxlink

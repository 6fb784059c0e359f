// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/callacceptance.h"

#include <algorithm>

namespace boxlink {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isDigitsAndDots(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; });
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

Acceptance acceptRecord(const BoxRecord& record, const AcceptanceRules& rules)
{
    const std::string_view number = record.number;

    // A trusted checksummed record skips the length and character tests, so "12" counts as a call
    // and only an empty number is ignored.
    if (rules.trustChecksummed && record.checksumOk) {
        if (number.empty())
            return Acceptance::Ignore;
        if (record.isDtmf && rules.sendDtmfByKeyboard)
            return Acceptance::TypeDigits;
        return Acceptance::Call;
    }

    // Outside the trusted path, three characters or fewer never count, even with a good checksum:
    // "123" is ignored while "1234" may be a call.
    if (number.size() <= 3)
        return Acceptance::Ignore;
    if (record.checksumOk)
        return Acceptance::Call;
    // A damaged record still counts when its number looks like one.
    const bool plausible = rules.dotsInDamagedNumber ? isDigitsAndDots(number) : isDigits(number);
    // With the default rules, "12.34" passes; with dotsInDamagedNumber off, it is ignored.
    return plausible ? Acceptance::Call : Acceptance::Ignore;
}

} // namespace boxlink

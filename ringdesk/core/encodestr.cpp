// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/encodestr.h"

#include "platform/oledate.h"

#include <cmath>

namespace encodestr {

std::int64_t dayNumber(int year, int month, int day)
{
    oledate::LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    // Only year, month and day are set; floor keeps just the whole-day part of the value fromLocal
    // returns.
    return static_cast<std::int64_t>(std::floor(oledate::fromLocal(t)));
}

}  // namespace encodestr

namespace {

using namespace encodestr;

std::int64_t reducedDay(std::int64_t day)
{
    // In C++ the remainder keeps the dividend's sign, so a negative day needs the modulus added:
    // -3 % 1000 is -3, which becomes 997.
    const std::int64_t d = day % kDayModulus;
    return d < 0 ? d + kDayModulus : d;
}

}  // namespace

std::optional<std::string> EncodeDtmfAt(std::string_view digits, std::int64_t day,
                                        std::int64_t hundredthsOfDay)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : digits) {
        // The limit is checked after each digit, so a value past 15 digits is rejected before it
        // can grow further; leading zeros keep v at 0 and do not count towards it.
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > kMaxValue)
            return std::nullopt;
    }

    // t counts hundredths of a second since day zero; for example, day 45000 at 4,321,987
    // hundredths gives 388,804,321,987. Because 8,640,000 ends in four zeros, the day never
    // changes the four digits taken below.
    const std::uint64_t t =
        static_cast<std::uint64_t>(day) * 8'640'000ULL + static_cast<std::uint64_t>(hundredthsOfDay);
    const auto digitOf = [t](int place) {
        std::uint64_t x = t;
        for (int i = 0; i < place; ++i)
            x /= 10;
        return x % 10;
    };
    // For that t the digits at places 1, 3, 0 and 2 are 8, 1, 7 and 9, so k is 8179.
    std::uint64_t k = digitOf(1) * 1000 + digitOf(3) * 100 + digitOf(0) * 10 + digitOf(2);
    // k falls below 1000 only when the tens digit is 0 (for example 0345 reads as 345 and becomes
    // 1345); raising it keeps K at exactly four digits, which the decoder reads as digits 1-4.
    if (k < 1000)
        k += 1000;
    // Continuing the example with digits "123" and day 45000 (d = 0): w = (123 + 8179 + 0) * 8179
    // = 67,902,058.
    const std::uint64_t w = (v + k + static_cast<std::uint64_t>(reducedDay(day))) * k;

    const std::string kText = std::to_string(k);
    const std::string wText = std::to_string(w);
    // The check is the length of W plus K's first digit, here 8 + 8 = 16. It is at most 20 + 9, so
    // it always fits the two digits written.
    const int check = static_cast<int>(wText.size()) + (kText[0] - '0');
    std::string s = kText;
    s += static_cast<char>('0' + check / 10);
    s += static_cast<char>('0' + check % 10);
    s += wText;

    std::string code;
    // In the example s is 81791667902058, cut into 81 79 16 67 90 20 58. An odd length leaves one
    // digit at the end, and substr then yields a single-digit group.
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int g = std::stoi(s.substr(i, 2));
        // Groups up to 92 stay below the limit after the offset; 93-99 take the escape, whose
        // follower carries g itself as its character code.
        if (g + kOffset < kLimit) {
            code += static_cast<char>(g + kOffset);
        } else {
            code += kEscape;
            code += static_cast<char>(g);
        }
    }
    return code;
}

std::optional<std::string> EncodeDtmf(std::string_view digits)
{
    const double now = oledate::now();
    const double day = std::floor(now);
    // The fraction of the day times 8,640,000 gives hundredths of a second; floor keeps the result
    // in 0..8,639,999.
    const auto hundredths = static_cast<std::int64_t>(std::floor((now - day) * 8'640'000.0));
    return EncodeDtmfAt(digits, static_cast<std::int64_t>(day), hundredths);
}

std::optional<std::string> DecodeDtmf(std::string_view code, std::int64_t day)
{
    std::string s;
    for (std::size_t i = 0; i < code.size(); ++i) {
        int g;
        if (code[i] == kEscape) {
            // An escape at the very end has no follower, so the code is rejected.
            if (++i >= code.size())
                return std::nullopt;
            g = static_cast<unsigned char>(code[i]);
        } else {
            g = static_cast<unsigned char>(code[i]) - kOffset;
        }
        if (g < 0 || g > 99)
            return std::nullopt;
        const bool last = i + 1 == code.size();
        // Every group except the last was written as two digits, so a value below 10 gets its
        // leading zero back. The last group may have been a single digit, so it is written as it
        // stands.
        if (!last && g < 10)
            s += '0';
        s += std::to_string(g);
    }
    if (s.size() < 7)
        return std::nullopt;
    const int firstOfK = s[0] - '0';
    const int check = (s[4] - '0') * 10 + (s[5] - '0');
    // expected is 6 plus the length of W. If the last group was "05", it decodes as "5" and s is
    // one short, so a 0 goes back before the last digit.
    const std::size_t expected = 6 + static_cast<std::size_t>(check - firstOfK);
    if (s.size() + 1 == expected)
        s.insert(s.size() - 1, 1, '0');

    const std::uint64_t k = std::stoull(s.substr(0, 4));
    const std::string wText = s.substr(6);
    // k of 0 would divide by zero. A W of more than 20 digits cannot come from a 64-bit value.
    if (k == 0 || wText.size() > 20)
        return std::nullopt;
    std::uint64_t w = 0;
    for (const char c : wText)
        w = w * 10 + static_cast<std::uint64_t>(c - '0');
    // For the example: 67,902,058 / 8179 = 8302, and 8302 - 0 - 8179 = 123.
    const std::uint64_t d = static_cast<std::uint64_t>(reducedDay(day));
    // Another day than the encoding's gives a wrong number; below zero it wraps, as 64 bits do.
    return std::to_string(w / k - d - k);
}

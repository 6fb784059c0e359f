// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A digit string keyed on the telephone, turned into a printable code that changes with every
// encoding and that the receiving program turns back into the digits on the same day. Plain C++, so
// that a receiving program's author can build the decoder alone (tools/dtmfcode).
//
// The code, built from the digits' value V at the encoding time T:
//   D  = days since 1899-12-30 of T, modulo 1000
//   K  = four digits of T counted in hundredths of a second: the tens, thousands, units and
//        hundreds digits in that order; below 1000 it is raised by 1000
//   W  = (V + K + D) * K (64-bit, unsigned)
//   S  = K (4 digits), then two digits: the number of digits of W plus the first digit of K, then W
//   S is cut into two-digit groups from the left (a last single digit forms a group of its own);
//   each group g becomes the character g + 33 when that is below 126 ('~'), otherwise '~' followed
//   by the character whose code is g.
//
// Reversal (DecodeDtmf): each character gives a number ('~' gives the code of the next character,
// any other its code - 33); all but the last are written with two digits, the last as it needs; when
// the length that digits 5 and 6 announce is one more, a 0 goes before the last digit. Then
// K = digits 1-4, W = digits 7 on, D = the receiver's day number modulo 1000, and the digits are
// W / K - D - K. Leading zeros of the keyed digits are lost; another day gives a wrong number.

namespace encodestr {

inline constexpr int kDayModulus = 1000;
inline constexpr int kOffset = 33;
inline constexpr int kLimit = 126;
inline constexpr char kEscape = '~';
// Longest value that encodes without overflow: 15 digits.
inline constexpr std::uint64_t kMaxValue = 999'999'999'999'999ULL;

// Days since 1899-12-30 of a local date.
std::int64_t dayNumber(int year, int month, int day);

}  // namespace encodestr

// The code of digits at a given moment: dayNumber (days since 1899-12-30) and the time of day in
// hundredths of a second. Nothing for an empty text, anything but 0-9, or more than 15 significant
// digits.
std::optional<std::string> EncodeDtmfAt(std::string_view digits, std::int64_t dayNumber,
                                        std::int64_t hundredthsOfDay);
// The code of digits now (local time).
std::optional<std::string> EncodeDtmf(std::string_view digits);
// The digits of a code, decoded on the given day (days since 1899-12-30). Nothing when the code is
// not one (a character below '!', a missing escape follower, too short).
std::optional<std::string> DecodeDtmf(std::string_view code, std::int64_t dayNumber);

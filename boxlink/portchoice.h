// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The choices of the port-choice dialog: "USB", "COM1" .. "COM4" and "其它" (other).
namespace boxlink {

inline constexpr int kChoiceNone = -1;
inline constexpr int kChoiceUsb = 0;
inline constexpr int kChoiceOther = 5;

// The item a stored name preselects: "USB" (any case) item 0, "COMn" with n 1..4 item n, any other
// non-empty name (other COM numbers included) "其它", an empty name nothing.
int portChoiceForName(const QString& name);

// The name an item stands for on confirmation; "其它" gives the edit's text as typed.
QString portNameForChoice(int choice, const QString& otherText);

}  // namespace boxlink

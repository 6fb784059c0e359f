// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Port names as the settings and the rest of the suite use them. "USB" in the settings selects the
// USB box; while the USB link is used the serial side carries the name "COM0". "COMn" stands for
// /dev/ttyS(n-1); any other name is taken as a device path (/dev/ttyUSB0, a pseudo-terminal).
namespace boxlink {

inline constexpr const char* kUsbPortName = "USB";
inline constexpr const char* kUsbSerialName = "COM0";

// "USB", letter case ignored.
bool isUsbPortName(const QString& name);
// "USB" or "COM0", letter case ignored.
bool isUsbOrCom0(const QString& name);

// The number n of a name "COMn" (letter case ignored, n decimal); -1 for any other name.
int comPortNumber(const QString& name);

// The device that a port name opens: "COMn" (n >= 1) -> /dev/ttyS(n-1); everything else unchanged.
QString devicePathForPortName(const QString& name);

// The port number the shared call area reports for a serial port name: n for "COMn" (at most 255),
// n + 1 for /dev/ttySn, and kOtherPortNumber for any other device, so that no client mistakes a
// pseudo-terminal or a USB serial adapter for the USB box (0) or for COM1..COM5.
inline constexpr int kOtherPortNumber = 255;
int sharedPortNumber(const QString& name);

}  // namespace boxlink

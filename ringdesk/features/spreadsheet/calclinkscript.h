// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace sheets {

// The helper that drives the office suite's spreadsheet through its UNO bridge: a Python program
// run by the system's python3 (where the bridge module is installed), one JSON request per line on
// its input, one JSON answer per line on its output.
QString calcLinkScript();

}  // namespace sheets

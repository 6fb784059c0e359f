// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The service settings dialog lives in the listening service's program; the library runs
// `ringwatch --state-dialog` and passes on how it was closed.
enum class StateDialogResult { Saved = 1, Cancelled = 2 };

StateDialogResult showStateDialog();

// Where ringwatch is looked for: only $RINGSUITE_RINGWATCH when set; else beside this library's programs,
// then on PATH. Returns the first executable found, empty when none.
std::string findRingwatch();
std::vector<std::string> ringwatchCandidates();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace testenv {

// Root of this test process's private folder tree; removed when the process ends.
// RINGSUITE_SYSDIR, RINGSUITE_RUNDIR and RINGSUITE_APPDIR point at sys/, run/ and app/ below it.
const std::string& root();
std::string sysDir();
std::string runDir();
std::string appDir();

// Creates the folders and sets the environment; called by the test main before any test.
void setUp();
void tearDown();

}  // namespace testenv

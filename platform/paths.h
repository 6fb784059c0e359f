// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the suite keeps its files on Linux. Every folder returned ends without a separator unless
// stated otherwise, and is created when missing.
namespace platform {

// Runtime objects (shared call area, window endpoints, locks): $RINGSUITE_RUNDIR, else
// $XDG_RUNTIME_DIR/ringsuite, else /tmp/ringsuite-<uid>; created with mode 0700. Throws
// std::runtime_error when it cannot be made, is not a folder or belongs to another user.
std::string runtimeDir();

// Folder for bare settings-file names (the "Windows directory" of the original):
// $RINGSUITE_SYSDIR, else $XDG_CONFIG_HOME/ringsuite, else ~/.config/ringsuite. Throws
// std::runtime_error when it cannot be made.
std::string systemDir();

// Absolute path of the running executable (/proc/self/exe).
std::string executablePath();

// The executable's file name without folder and extension ("ringdesk").
std::string programBaseName();

// The program folder WITH a trailing '/': the --appdir override, else $RINGSUITE_APPDIR, else the
// executable's folder when writable, else $XDG_DATA_HOME/<program>/ (~/.local/share/<program>/).
std::string appDir();
void setAppDirOverride(const std::string& dir);  // from --appdir; empty clears it

// Read-only files an installed program ships (language files, sample templates), WITH a trailing
// '/': <prefix>/share/ringsuite/<program>/ for an executable in <prefix>/bin or in
// <prefix>/libexec/ringsuite. Not created.
std::string installedDataDir();

}  // namespace platform

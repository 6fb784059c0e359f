// SPDX-License-Identifier: GPL-3.0-or-later
// Load-time set-up of the library: the settings module uses the service's settings file. No area
// is opened here.
#include "common/inifile.h"

namespace {

__attribute__((constructor)) void ringshareLoaded()
{
    try {
        SetIniFileName("ZozoVovoro.ini");
    } catch (...) {
        // Loading must never fail the host program; the settings name only matters later.
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

// Start or stop the outside service "VeskService" (the systemd unit VeskService.service of the
// system manager) and wait while it is on its way. True when it ends up in the wanted state.
enum class ServiceAction { Start, Stop };

struct ServiceWait {
    std::chrono::milliseconds hint{100};     // pause between status reads
    std::chrono::milliseconds limit{30000};  // a unit that never settles is given up on
};

bool controlVeskService(ServiceAction action, const ServiceWait& wait = {});

inline constexpr const char* kVeskServiceUnit = "VeskService.service";

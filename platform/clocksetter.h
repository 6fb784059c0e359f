// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

// Sets the machine's local clock. The programs hold one and tests hand in a fake, so that no test
// ever moves the real clock.
class ClockSetter {
public:
    virtual ~ClockSetter() = default;

    // True when the clock now shows `when`. Refusal (no right to set the clock, no clock service)
    // answers false; `error()` then says why.
    virtual bool setClock(std::chrono::system_clock::time_point when) = 0;
    virtual std::string error() const = 0;
};

// The setter of this platform: systemd-timedated over the system D-Bus. It does not ask for a
// password; without the right to set the time it answers false.
std::unique_ptr<ClockSetter> createClockSetter();

}  // namespace platform

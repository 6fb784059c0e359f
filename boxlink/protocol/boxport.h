// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/bytes.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace boxlink {

// The link to the box as the command exchanges see it. The serial port of the session implements
// it; tests use a scripted fake.
class BoxPort {
public:
    virtual ~BoxPort() = default;

    // Writes all of `bytes` in one piece; false when the port could not take them.
    virtual bool write(ByteView bytes) = 0;
    // Bytes received and not yet read.
    virtual std::size_t bytesWaiting() = 0;
    // Reads up to `maxBytes` of the received bytes.
    virtual Bytes read(std::size_t maxBytes) = 0;
    // Blocks for up to `timeout` while the port takes in bytes; may return earlier, for example
    // when bytes arrive. The exchanges use it as their sleep.
    virtual void wait(std::chrono::milliseconds timeout) = 0;
};

// Monotonic time of the exchanges; tests pass a fake clock that the fake port advances.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

MonotonicClock steadyClock();

} // namespace boxlink

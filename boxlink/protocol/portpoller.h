// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"

#include <chrono>

namespace boxlink {

// The polling steps the exchanges share: sleep one full interval, then take every waiting byte.
class PortPoller {
public:
    PortPoller(BoxPort& port, MonotonicClock clock);

    bool write(ByteView bytes) { return m_port.write(bytes); }

    // Waits until `interval` has passed on the clock, however often the port wakes up early.
    void waitInterval(std::chrono::milliseconds interval);

    // Every byte that has arrived so far.
    Bytes readWaiting();

private:
    BoxPort& m_port;
    MonotonicClock m_clock;
};

} // namespace boxlink

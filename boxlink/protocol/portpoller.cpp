// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/portpoller.h"

#include <algorithm>
#include <utility>

namespace boxlink {

MonotonicClock steadyClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

// An empty clock falls back to the steady clock, so the exchanges' default MonotonicClock{} works.
PortPoller::PortPoller(BoxPort& port, MonotonicClock clock)
    : m_port(port), m_clock(clock ? std::move(clock) : steadyClock())
{
}

void PortPoller::waitInterval(std::chrono::milliseconds interval)
{
    using namespace std::chrono;
    const auto end = m_clock() + interval;
    for (auto now = m_clock(); now < end; now = m_clock()) {
        // Rounded up and kept at least 1 ms, so a remainder of 0.3 ms waits 1 ms instead of
        // looping on zero-length waits.
        const auto left = ceil<milliseconds>(end - now);
        m_port.wait(std::max(left, milliseconds(1)));
    }
}

Bytes PortPoller::readWaiting()
{
    const std::size_t waiting = m_port.bytesWaiting();
    if (waiting == 0)
        return {};
    return m_port.read(waiting);
}

} // namespace boxlink

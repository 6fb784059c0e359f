// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"

#include <chrono>
#include <functional>
#include <vector>

namespace boxtest {

// Time that moves only when the fake port waits.
class FakeClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    boxlink::MonotonicClock source()
    {
        return [this] { return m_now; };
    }
    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start);
    }
    void advance(std::chrono::milliseconds d) { m_now += d; }
    time_point now() const { return m_now; }

private:
    time_point m_start = time_point{} + std::chrono::hours(1);
    time_point m_now = m_start;
};

// A box that delivers scripted bytes at scripted times. wait() advances the fake clock, returning
// early when bytes are due, as a real port does.
class FakeBoxPort : public boxlink::BoxPort {
public:
    explicit FakeBoxPort(FakeClock& clock) : m_clock(clock) {}

    // Bytes that arrive `at` after the start of the test.
    void arriveAt(std::chrono::milliseconds at, boxlink::Bytes bytes);
    // Called for every frame written, with the time since the start; may schedule replies.
    std::function<void(const boxlink::Bytes& frame, std::chrono::milliseconds now)> onWrite;
    bool refuseWrites = false;
    // Bytes that arrive anew before every look at the port (a box that never stops talking).
    boxlink::Bytes trickle;

    bool write(boxlink::ByteView bytes) override;
    std::size_t bytesWaiting() override;
    boxlink::Bytes read(std::size_t maxBytes) override;
    void wait(std::chrono::milliseconds timeout) override;

    const std::vector<boxlink::Bytes>& written() const { return m_written; }
    int waits() const { return m_waits; }

private:
    struct Arrival {
        std::chrono::milliseconds at;
        boxlink::Bytes bytes;
    };
    void deliverDue();

    FakeClock& m_clock;
    std::vector<Arrival> m_pending;
    boxlink::Bytes m_inbox;
    std::vector<boxlink::Bytes> m_written;
    int m_waits = 0;
};

} // namespace boxtest

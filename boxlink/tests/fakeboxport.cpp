// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeboxport.h"

#include <algorithm>

namespace boxtest {

using boxlink::Bytes;
using std::chrono::milliseconds;

// Arrivals are kept ordered by due time; stable_sort keeps two arrivals scheduled for the same
// moment in the order they were added, so their bytes reach the inbox in that order.
void FakeBoxPort::arriveAt(milliseconds at, Bytes bytes)
{
    m_pending.push_back({at, std::move(bytes)});
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
}

bool FakeBoxPort::write(boxlink::ByteView bytes)
{
    // A refused write is not recorded, so written() lists only accepted frames.
    if (refuseWrites)
        return false;
    m_written.emplace_back(bytes.begin(), bytes.end());
    // onWrite receives the stored copy and the current elapsed time, so it can schedule a reply
    // with arriveAt relative to this write.
    if (onWrite)
        onWrite(m_written.back(), m_clock.elapsed());
    return true;
}

std::size_t FakeBoxPort::bytesWaiting()
{
    deliverDue();
    // trickle is appended on every call here but not in read, so a nonempty trickle keeps the
    // inbox from ever running dry.
    m_inbox.insert(m_inbox.end(), trickle.begin(), trickle.end());
    return m_inbox.size();
}

Bytes FakeBoxPort::read(std::size_t maxBytes)
{
    deliverDue();
    const std::size_t n = std::min(maxBytes, m_inbox.size());
    Bytes out(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(n));
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

void FakeBoxPort::wait(milliseconds timeout)
{
    ++m_waits;
    milliseconds step = timeout;
    // The clock moves by the whole timeout unless the next arrival is due sooner. For example, at
    // 20 ms with timeout 100 ms and an arrival at 50 ms, it moves only 30 ms.
    if (!m_pending.empty() && m_pending.front().at > m_clock.elapsed())
        step = std::min(step, m_pending.front().at - m_clock.elapsed());
    m_clock.advance(step);
}

void FakeBoxPort::deliverDue()
{
    // m_pending is sorted by time, so the loop can stop at the first arrival still in the future.
    while (!m_pending.empty() && m_pending.front().at <= m_clock.elapsed()) {
        m_inbox.insert(m_inbox.end(), m_pending.front().bytes.begin(), m_pending.front().bytes.end());
        m_pending.erase(m_pending.begin());
    }
}

} // namespace boxtest

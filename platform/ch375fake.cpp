// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ch375fake.h"

#include <algorithm>
#include <cstring>

namespace platform {

FakeCh375Library::FakeCh375Library() = default;
FakeCh375Library::~FakeCh375Library() = default;

// Logs under the mutex because reader threads may record while the test reads calls().
void FakeCh375Library::record(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

// Returns a copy, so the test can inspect it while other threads keep recording.
std::vector<std::string> FakeCh375Library::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool FakeCh375Library::isOpen(int index) const
{
    std::lock_guard lock(m_mutex);
    return valid(index) && m_open[index];
}

std::thread::id FakeCh375Library::lastRoutineThread() const
{
    std::lock_guard lock(m_mutex);
    return m_routineThread;
}

intptr_t FakeCh375Library::openDevice(int index)
{
    // The call is logged before any check, so failed and out-of-range calls still appear in
    // calls().
    record("open " + std::to_string(index));
    if (!m_loaded || !valid(index) || index >= m_present)
        return kInvalidHandle;
    std::lock_guard lock(m_mutex);
    m_open[index] = true;
    // The handle is the index plus one, so box 0 gives 1 and no open box ever answers
    // kInvalidHandle. Only indices below the count set by setPresent get here.
    return index + 1;
}

void FakeCh375Library::closeDevice(int index)
{
    record("close " + std::to_string(index));
    if (!valid(index))
        return;
    std::lock_guard lock(m_mutex);
    m_open[index] = false;
    // Closing also drops the routine, so interrupt on this index answers false until the box is
    // reopened and a routine installed again.
    m_routines[index] = nullptr;
}

void FakeCh375Library::setTimeout(int index, uint32_t writeMs, uint32_t readMs)
{
    record("timeout " + std::to_string(index) + " " + std::to_string(writeMs) + " " + std::to_string(readMs));
}

bool FakeCh375Library::setIntRoutine(int index, IntRoutine routine)
{
    record(std::string(routine ? "routine " : "unroutine ") + std::to_string(index));
    if (!valid(index) || !m_loaded)
        return false;
    std::lock_guard lock(m_mutex);
    // Removing a routine succeeds for any valid index of a loaded library, even on a closed box.
    // Installing one needs the box open and no scripted refusal.
    if (routine && (m_routineRefused || !m_open[index]))
        return false;
    m_routines[index] = std::move(routine);
    return true;
}

bool FakeCh375Library::interrupt(int index, const std::string& bytes)
{
    IntRoutine routine;
    {
        std::lock_guard lock(m_mutex);
        if (!valid(index) || !m_routines[index])
            return false;
        // The routine is copied and the bytes made pending under the lock. The lock is then
        // released before the routine runs, because the routine reads with readData, which takes
        // the same mutex.
        routine = m_routines[index];
        m_pending[index] = bytes;
    }
    // `bytes` is captured by reference; the join below keeps the caller's string alive until the
    // thread ends.
    std::thread reader([this, routine, &bytes] {
        {
            std::lock_guard lock(m_mutex);
            m_routineThread = std::this_thread::get_id();
        }
        // Only the first byte is set: the waiting count, capped at 255 because one byte holds it.
        // With 300 bytes it reports 255, and all 300 stay pending.
        const uint8_t intData[8] = {static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255))};
        routine(intData);
    });
    reader.join();
    return true;
}

bool FakeCh375Library::readData(int index, uint8_t* buffer, uint32_t& length)
{
    std::lock_guard lock(m_mutex);
    if (!valid(index) || !m_open[index] || m_readFails)
        return false;
    std::string& pending = m_pending[index];
    // Consumes from the front: with 10 pending and length 4, it answers 4 bytes and leaves 6. With
    // nothing pending it answers true with length 0.
    const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(pending.size()));
    std::memcpy(buffer, pending.data(), n);
    pending.erase(0, n);
    length = n;
    return true;
}

}  // namespace platform

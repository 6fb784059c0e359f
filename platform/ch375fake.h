// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ch375.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A CH375 library without hardware for tests: a number of boxes present, scripted failures and
// a reader thread of its own that raises the interrupt routine when a test hands it bytes.
class FakeCh375Library : public Ch375Library {
public:
    FakeCh375Library();
    ~FakeCh375Library() override;

    // Set-up by the test.
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void setPresent(int count) { m_present = count; }
    void setRoutineRefused(bool refused) { m_routineRefused = refused; }
    void setReadFails(bool fails) { m_readFails = fails; }

    // Raises the routine of `index` on the reader thread with `bytes` waiting; blocks until the
    // routine returned. False when no routine is installed there.
    bool interrupt(int index, const std::string& bytes);

    // What the code did.
    std::vector<std::string> calls() const;  // "open 0", "close 1", "timeout 0 500 500", "routine 0", ...
    bool isOpen(int index) const;
    std::thread::id lastRoutineThread() const;

    bool loaded() const override { return m_loaded; }
    intptr_t openDevice(int index) override;
    void closeDevice(int index) override;
    void setTimeout(int index, uint32_t writeMs, uint32_t readMs) override;
    bool setIntRoutine(int index, IntRoutine routine) override;
    bool readData(int index, uint8_t* buffer, uint32_t& length) override;

private:
    void record(std::string call);
    bool valid(int index) const { return index >= 0 && index < kMaxDevices; }

    mutable std::mutex m_mutex;
    bool m_loaded = true;
    int m_present = 0;
    bool m_routineRefused = false;
    bool m_readFails = false;
    bool m_open[kMaxDevices] = {};
    IntRoutine m_routines[kMaxDevices];
    std::string m_pending[kMaxDevices];
    std::vector<std::string> m_calls;
    std::thread::id m_routineThread;
};

}  // namespace platform

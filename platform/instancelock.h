// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Single-instance lock: an exclusive flock on "<name>.lock" in the runtime folder, held for the
// life of the object. The first instance publishes its window-endpoint handle in the lock file so
// that a second start can reach it (for example to bring its window forward).
namespace platform {

class InstanceLock {
public:
    explicit InstanceLock(std::string name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock (also when it already did).
    bool tryAcquire();
    bool held() const { return m_fd >= 0; }
    // Holder only: the previous holder ended without letting go (it crashed or was killed after it
    // had published its handle).
    bool previousHolderCrashed() const { return m_previousHolderCrashed; }

    // Holder only: record the handle of the window that a second start should reach.
    void publishHandle(uint32_t handle);
    // Anyone: the handle published by the current holder, 0 when none.
    uint32_t publishedHandle() const;

private:
    std::string m_name;
    std::string m_path;
    int m_fd = -1;
    bool m_previousHolderCrashed = false;
};

}  // namespace platform

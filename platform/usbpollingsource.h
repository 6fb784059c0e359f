// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/usbeventsource.h"

#include <cstdint>
#include <set>

class QTimer;

namespace platform {

// Watches USB devices by comparing snapshots of the device list at an interval, for systems where
// libusb has no hotplug events. Reports on the thread that started it.
class PollingUsbEventSource : public UsbEventSource {
public:
    using Snapshot = std::function<std::set<uint64_t>()>;  // one key per device present
    PollingUsbEventSource(Snapshot snapshot, int intervalMs);
    ~PollingUsbEventSource() override;

    bool start(Report report) override;
    // One comparison now (the timer calls it).
    void poll();

private:
    Snapshot m_snapshot;
    int m_intervalMs;
    Report m_report;
    std::set<uint64_t> m_known;
    QTimer* m_timer = nullptr;
};

}  // namespace platform

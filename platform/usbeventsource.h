// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace platform {

// Where USB arrival and removal events come from. A source may report from any thread; the
// watcher moves the report to its own thread.
class UsbEventSource {
public:
    using Report = std::function<void(bool arrived)>;
    virtual ~UsbEventSource() = default;
    // Starts reporting; false when events cannot be watched.
    virtual bool start(Report report) = 0;
};

// libusb hotplug events where libusb has them, polling of the device list otherwise.
std::unique_ptr<UsbEventSource> makeLibusbEventSource();

}  // namespace platform

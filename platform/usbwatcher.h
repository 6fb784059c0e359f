// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/usbeventsource.h"

#include <functional>
#include <memory>

#include <QObject>

namespace platform {

// Device-change event codes as the callbacks receive them.
inline constexpr int DBT_DEVICEARRIVAL = 0x8000;
inline constexpr int DBT_DEVICEREMOVECOMPLETE = 0x8004;

}  // namespace platform

// The USB device watcher: reports every USB device (of any kind) arriving or leaving, on the thread
// that created it (the main thread). One per program, for the program's lifetime.
class TUSB : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(TUSB* sender, int eventCode)>;

    explicit TUSB(std::unique_ptr<platform::UsbEventSource> source = platform::makeLibusbEventSource(),
                  QObject* parent = nullptr);
    ~TUSB() override;

    Callback OnArrival;
    Callback OnRemove;

    bool watching() const { return m_watching; }

    // The handler: arrival calls OnArrival, removal OnRemove, each only when assigned. An exception
    // from a callback is logged and does not leave the watcher.
    void handleDeviceChange(int eventCode);

private:
    std::unique_ptr<platform::UsbEventSource> m_source;
    bool m_watching = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/usbwatcher.h"

#include <exception>

#include <QMetaObject>
#include <QtDebug>

TUSB::TUSB(std::unique_ptr<platform::UsbEventSource> source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    if (!m_source)
        return;
    // A source may report from its own thread; the queued call moves handling onto this object's
    // thread. With no source, or when start fails, m_watching stays false.
    m_watching = m_source->start([this](bool arrived) {
        const int code = arrived ? platform::DBT_DEVICEARRIVAL : platform::DBT_DEVICEREMOVECOMPLETE;
        QMetaObject::invokeMethod(
            this, [this, code] { handleDeviceChange(code); }, Qt::QueuedConnection);
    });
}

TUSB::~TUSB()
{
    // The source stops its thread before the watcher goes away.
    m_source.reset();
}

void TUSB::handleDeviceChange(int eventCode)
{
    // Exceptions from the callbacks are caught here so they never leave handleDeviceChange into
    // the event loop that ran the queued call.
    try {
        // Codes other than the two device-change codes are ignored.
        if (eventCode == platform::DBT_DEVICEARRIVAL) {
            if (OnArrival)
                OnArrival(this, eventCode);
        } else if (eventCode == platform::DBT_DEVICEREMOVECOMPLETE) {
            if (OnRemove)
                OnRemove(this, eventCode);
        }
    } catch (const std::exception& e) {
        qWarning("USB device change: %s", e.what());
    } catch (...) {
        qWarning("USB device change: unknown error");
    }
}

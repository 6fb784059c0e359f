// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/usblink.h"

#include "platform/ch375receiver.h"

#include <QThread>

namespace boxlink {

// The default sleep blocks the calling thread; setSleep can replace it.
UsbLink::UsbLink(UsbBoxes boxes, platform::Ch375Library& library, QObject* parent)
    : QObject(parent), m_boxes(boxes), m_library(library),
      m_receiver(new platform::Ch375Receiver(library, this)),
      m_sleep([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
    // The device index is dropped here, so bytes from different boxes look the same to receivers.
    connect(m_receiver, &platform::Ch375Receiver::bytesReceived, this,
            [this](int, const QByteArray& bytes) { emit received(bytes); });
}

UsbLink::~UsbLink()
{
    // The receiver's routines go before the devices close; the devices stay as the owner left them.
    delete m_receiver;
}

void UsbLink::message(const QString& key, const QString& text)
{
    if (m_message)
        m_message(key, text);
}

void UsbLink::closeDevice(int index)
{
    // The receive routine is removed before its device closes.
    m_receiver->uninstall(index);
    m_library.closeDevice(index);
}

bool UsbLink::openUsb()
{
    return m_boxes == UsbBoxes::One ? openOne() : openUpToEight();
}

bool UsbLink::openOne()
{
    // A reopen first closes device 0 if it is counted as open.
    if (m_usbCount > 0) {
        closeDevice(0);
        m_usbCount = 0;
    }
    if (m_library.openDevice(0) == platform::Ch375Library::kInvalidHandle) {
        message(QString(), QStringLiteral("无法打开USB设备"));
        return false;
    }
    // Timeouts are kTimeoutMs (500 ms) for both values.
    m_library.setTimeout(0, kTimeoutMs, kTimeoutMs);
    if (!m_receiver->install(0))
        message(QString(), QStringLiteral("无法调用中断"));
    m_usbCount = 1;  // open also when the routine could not be installed
    return true;
}

bool UsbLink::openUpToEight()
{
    // The missing-library note is shown once per link; opening is still attempted.
    if (!m_library.loaded() && !m_missingLibraryShown) {
        m_missingLibraryShown = true;
        message(QString(), QStringLiteral("Cannot Find CH375DLL.DLL"));
    }
    m_usbCount = 0;
    // Every index is closed, open or not, after the count is reset.
    for (int i = 0; i < platform::Ch375Library::kMaxDevices; ++i)
        closeDevice(i);
    for (int i = 0; i < platform::Ch375Library::kMaxDevices; ++i) {
        // A failed open gets one retry after kRetryWaitMs (1000 ms); a second failure ends the
        // scan, so open boxes form a run from index 0. Example: 0 and 1 open, 2 fails twice, so
        // the count is 2 and 3 onward are not tried.
        if (m_library.openDevice(i) == platform::Ch375Library::kInvalidHandle) {
            m_sleep(kRetryWaitMs);
            if (m_library.openDevice(i) == platform::Ch375Library::kInvalidHandle)
                break;
        }
        m_library.setTimeout(i, kTimeoutMs, kTimeoutMs);
        if (!m_receiver->install(i))
            message(QStringLiteral("CannotRunInterrupt"), QStringLiteral("无法调用中断"));
        ++m_usbCount;
    }
    return m_usbCount > 0;
}

void UsbLink::closeUsb()
{
    if (m_boxes == UsbBoxes::One) {
        if (m_usbCount > 0)
            closeDevice(0);
    } else {
        // Only the counted indexes 0..UsbCount-1 are closed here, unlike closeAll.
        for (int i = 0; i < m_usbCount; ++i)
            closeDevice(i);
    }
    m_usbCount = 0;
}

void UsbLink::closeAll()
{
    for (int i = 0; i < platform::Ch375Library::kMaxDevices; ++i)
        closeDevice(i);
    m_usbCount = 0;
}

}  // namespace boxlink

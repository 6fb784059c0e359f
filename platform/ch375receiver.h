// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ch375.h"

#include <QByteArray>
#include <QObject>

namespace platform {

// The receive routine of CH375 boxes. The library calls it on its reader thread; it reads the
// waiting bytes there and hands each chunk to the receiver's thread (the main thread) with a queued
// call before anything else is done with it. A read that fails hands over nothing.
class Ch375Receiver : public QObject {
    Q_OBJECT
public:
    explicit Ch375Receiver(Ch375Library& library, QObject* parent = nullptr);
    // Removes the routines it installed, so that no reader thread still refers to it.
    ~Ch375Receiver() override;

    // Installs the routine for device `index`; false when the library refused it.
    bool install(int index);
    // Removes the routine of device `index` (before the device is closed).
    void uninstall(int index);

signals:
    // On the receiver's thread.
    void bytesReceived(int index, const QByteArray& bytes);

private:
    void readOnReaderThread(int index, const uint8_t* intData);

    Ch375Library& m_library;
    bool m_installed[Ch375Library::kMaxDevices] = {};
};

}  // namespace platform

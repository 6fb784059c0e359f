// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ch375receiver.h"

#include <QMetaObject>

namespace platform {

Ch375Receiver::Ch375Receiver(Ch375Library& library, QObject* parent) : QObject(parent), m_library(library) {}

Ch375Receiver::~Ch375Receiver()
{
    for (int i = 0; i < Ch375Library::kMaxDevices; ++i)
        uninstall(i);
}

bool Ch375Receiver::install(int index)
{
    if (index < 0 || index >= Ch375Library::kMaxDevices)
        return false;
    // The routine captures `this`; the destructor uninstalls every routine so that no reader
    // thread calls into a destroyed receiver.
    const bool ok = m_library.setIntRoutine(
        index, [this, index](const uint8_t* intData) { readOnReaderThread(index, intData); });
    // Only routines this object installed are recorded, so uninstall leaves others alone.
    m_installed[index] = ok;
    return ok;
}

void Ch375Receiver::uninstall(int index)
{
    if (index < 0 || index >= Ch375Library::kMaxDevices || !m_installed[index])
        return;
    m_library.setIntRoutine(index, {});
    m_installed[index] = false;
}

void Ch375Receiver::readOnReaderThread(int index, const uint8_t* intData)
{
    // The first interrupt byte is the waiting count; with no data or a zero count there is nothing
    // to read.
    uint32_t length = intData ? intData[0] : 0;
    if (length == 0)
        return;
    uint8_t buffer[Ch375Library::kReadBufferSize];
    // Capped at the buffer size, 256 bytes, so a larger count reads only that much now.
    if (length > sizeof buffer)
        length = sizeof buffer;
    if (!m_library.readData(index, buffer, length) || length == 0)
        return;
    // The bytes are copied out of the stack buffer because the queued lambda runs later on the
    // receiver's thread.
    const QByteArray chunk(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    QMetaObject::invokeMethod(
        this, [this, index, chunk] { emit bytesReceived(index, chunk); }, Qt::QueuedConnection);
}

}  // namespace platform

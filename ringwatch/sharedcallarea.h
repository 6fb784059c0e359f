// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QString>

// The shared call area as the service's box session uses it: calls go in, the port state is shown,
// and the registered local client window is read. The service adapts libringshare to it; tests fake it.
class SharedCallArea {
public:
    virtual ~SharedCallArea() = default;
    // Appends a call; the queue count after the append.
    virtual int addCall(const QString& number, const QDateTime& time) = 0;
    // The registered local client window, 0 when none.
    virtual int32_t clientHandle() = 0;
    virtual void setComportState(int32_t state) = 0;  // -1 open, 0 closed
    virtual void setComPort(int32_t port) = 0;
};

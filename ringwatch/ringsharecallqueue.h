// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/callqueue.h"
#include "ringwatch/sharedcallarea.h"

// The shared call area of libringshare, for the TCP server (its queue) and for the box session (calls
// in, port state out). The area must have been opened (OpenMapFile) by this process. Texts cross in
// the ANSI code page; times as OLE automation dates.
class RingshareCallQueue : public CallQueue, public SharedCallArea {
public:
    int count() const override;
    std::optional<QueuedCall> read(int index) const override;
    bool remove(int index) override;
    void clear() override;
    void add(const QString& number, const QDateTime& time) override;

    QString dialNumber() const override;
    void setDialNumber(const QString& number) override;
    qint32 serverHandle() const override;
    void setSocketState(bool listening) override;
    void setSocketPort(int port) override;

    int addCall(const QString& number, const QDateTime& time) override;
    int32_t clientHandle() override;
    void setComportState(int32_t state) override;
    void setComPort(int32_t port) override;
};

// Local date-times as the area stores them (platform/oledate.h), to the millisecond.
double toOleDate(const QDateTime& time);
QDateTime fromOleDate(double days);

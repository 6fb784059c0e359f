// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// One queued incoming call.
struct QueuedCall {
    QString number;
    QDateTime time;
    bool operator==(const QueuedCall&) const = default;
};

// What the TCP server needs of the shared call area: the queue of calls (index 0 is the oldest)
// and the few state fields it reads or writes. The service adapts the shared area to it; tests
// use a fake. Texts are plain Unicode here; the adapter converts to the area's code page.
class CallQueue {
public:
    virtual ~CallQueue() = default;

    virtual int count() const = 0;
    virtual std::optional<QueuedCall> read(int index) const = 0;  // nullopt outside 0..count-1
    virtual bool remove(int index) = 0;                           // false when index names no entry
    virtual void clear() = 0;
    virtual void add(const QString& number, const QDateTime& time) = 0;

    virtual QString dialNumber() const = 0;  // the stored number to dial ("" when none)
    virtual void setDialNumber(const QString& number) = 0;
    virtual qint32 serverHandle() const = 0;  // the service window's handle, 0 when none
    virtual void setSocketState(bool listening) = 0;
    virtual void setSocketPort(int port) = 0;
};

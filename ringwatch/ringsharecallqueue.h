#pragma once

#include "ringwatch/callqueue.h"

// The shared call area of libringshare as the TCP server's queue. The area must have been opened
// (OpenMapFile) by this process. Texts cross in the ANSI code page; times as OLE automation dates.
class RingshareCallQueue : public CallQueue {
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
};

// OLE automation dates (days since 1899-12-30, the fraction being the local time of day), to the
// millisecond so that the same stored value always gives the same date-time.
namespace oletime {
double fromDateTime(const QDateTime& time);
QDateTime toDateTime(double days);
}  // namespace oletime

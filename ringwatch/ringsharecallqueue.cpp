// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ringsharecallqueue.h"

#include "platform/codepage.h"
#include "platform/oledate.h"
#include "ringshare/ringshare.h"

namespace {

// The QString goes through UTF-8 into the ANSI code page the area stores.
std::string toAnsi(const QString& text)
{
    return platform::utf8ToAnsi(text.toStdString());
}

QString fromAnsi(const char* bytes)
{
    // A null pointer reads as an empty string.
    return QString::fromStdString(platform::ansiToUtf8(bytes ? bytes : ""));
}

}  // namespace

double toOleDate(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // Only the local wall-clock fields go in, down to the millisecond; the time zone is dropped.
    return oledate::fromLocal({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

QDateTime fromOleDate(double days)
{
    const oledate::LocalDateTime t = oledate::toLocal(days);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond));
}

int RingshareCallQueue::count() const
{
    return CountShareData();
}

std::optional<QueuedCall> RingshareCallQueue::read(int index) const
{
    // One byte beyond RINGSHARE_TEXT_MAX and zero-filled, so the text stays terminated;
    // ReadShareData gets a pointer to the pointer.
    char buffer[RINGSHARE_TEXT_MAX + 1] = {};
    char* bufferPointer = buffer;
    double time = 0;
    // Zero from ReadShareData means no entry at that index, which gives an empty optional.
    if (ReadShareData(index, &bufferPointer, &time) == 0) {
        return std::nullopt;
    }
    return QueuedCall{fromAnsi(buffer), fromOleDate(time)};
}

bool RingshareCallQueue::remove(int index)
{
    // The range is checked here against count() before DelShareData; out of range gives false.
    if (index < 0 || index >= count()) {
        return false;
    }
    return DelShareData(index) != 0;
}

void RingshareCallQueue::clear()
{
    ClearShareData();
}

void RingshareCallQueue::add(const QString& number, const QDateTime& time)
{
    // The queue count that addCall returns is discarded.
    addCall(number, time);
}

int RingshareCallQueue::addCall(const QString& number, const QDateTime& time)
{
    // Returns the queue count after the append, as SharedCallArea requires.
    return AddShareData(toAnsi(number).c_str(), toOleDate(time));
}

int32_t RingshareCallQueue::clientHandle()
{
    return ReadClientHandle();
}

void RingshareCallQueue::setComportState(int32_t state)
{
    SetComportState(state);
}

void RingshareCallQueue::setComPort(int32_t port)
{
    SetComPort(port);
}

QString RingshareCallQueue::dialNumber() const
{
    return fromAnsi(ReadDialNo());
}

void RingshareCallQueue::setDialNumber(const QString& number)
{
    SetDialNo(toAnsi(number).c_str());
}

qint32 RingshareCallQueue::serverHandle() const
{
    return ReadServerHandle();
}

void RingshareCallQueue::setSocketState(bool listening)
{
    // Listening is stored as -1 and not listening as 0, the same coding as the port state.
    SetSocketState(listening ? -1 : 0);
}

void RingshareCallQueue::setSocketPort(int port)
{
    SetSocketPort(port);
}

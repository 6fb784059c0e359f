#include "ringwatch/ringsharecallqueue.h"

#include "platform/codepage.h"
#include "ringshare/ringshare.h"

#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;
const QDate kOleEpoch(1899, 12, 30);

std::string toAnsi(const QString& text)
{
    return platform::utf8ToAnsi(text.toStdString());
}

QString fromAnsi(const char* bytes)
{
    return QString::fromStdString(platform::ansiToUtf8(bytes ? bytes : ""));
}

}  // namespace

namespace oletime {

double fromDateTime(const QDateTime& time)
{
    // Before the epoch the whole days count back and the time of day still counts forward.
    const qint64 days = kOleEpoch.daysTo(time.date());
    const double fraction = static_cast<double>(time.time().msecsSinceStartOfDay()) / kMsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

QDateTime toDateTime(double days)
{
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    qint64 day = static_cast<qint64>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += days >= 0 ? 1 : -1;
    }
    return QDateTime(kOleEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

}  // namespace oletime

int RingshareCallQueue::count() const
{
    return CountShareData();
}

std::optional<QueuedCall> RingshareCallQueue::read(int index) const
{
    char buffer[RINGSHARE_TEXT_MAX + 1] = {};
    char* bufferPointer = buffer;
    double time = 0;
    if (ReadShareData(index, &bufferPointer, &time) == 0) {
        return std::nullopt;
    }
    return QueuedCall{fromAnsi(buffer), oletime::toDateTime(time)};
}

bool RingshareCallQueue::remove(int index)
{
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
    AddShareData(toAnsi(number).c_str(), oletime::fromDateTime(time));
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
    SetSocketState(listening ? -1 : 0);
}

void RingshareCallQueue::setSocketPort(int port)
{
    SetSocketPort(port);
}

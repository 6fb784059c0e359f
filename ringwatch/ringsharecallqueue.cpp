#include "ringwatch/ringsharecallqueue.h"

#include "boxlink/oledatetime.h"
#include "platform/codepage.h"
#include "ringshare/ringshare.h"

namespace {

std::string toAnsi(const QString& text)
{
    return platform::utf8ToAnsi(text.toStdString());
}

QString fromAnsi(const char* bytes)
{
    return QString::fromStdString(platform::ansiToUtf8(bytes ? bytes : ""));
}

}  // namespace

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
    return QueuedCall{fromAnsi(buffer), boxlink::oletime::toDateTime(time)};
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
    AddShareData(toAnsi(number).c_str(), boxlink::oletime::fromDateTime(time));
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

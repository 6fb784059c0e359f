#include "boxlink/ringsharecallarea.h"

#include "boxlink/oledatetime.h"
#include "platform/codepage.h"
#include "ringshare/ringshare.h"

namespace boxlink {

int RingshareCallArea::addCall(const QString& number, const QDateTime& time)
{
    // The area's peers read the ANSI code page.
    const std::string ansi = platform::utf8ToAnsi(number.toStdString());
    return AddShareData(ansi.c_str(), oletime::fromDateTime(time));
}

int32_t RingshareCallArea::clientHandle()
{
    return ReadClientHandle();
}

void RingshareCallArea::setComportState(int32_t state)
{
    SetComportState(state);
}

void RingshareCallArea::setComPort(int32_t port)
{
    SetComPort(port);
}

}  // namespace boxlink

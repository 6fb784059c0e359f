#include "boxlink/ringsharecallarea.h"

#include "platform/codepage.h"
#include "ringshare/ringshare.h"

namespace boxlink {

double toOleDate(const QDateTime& time)
{
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(time.date()));
    const double fraction = time.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the format defines.
    return days >= 0 ? days + fraction : days - fraction;
}

int RingshareCallArea::addCall(const QString& number, const QDateTime& time)
{
    // The area's peers read the ANSI code page.
    const std::string ansi = platform::utf8ToAnsi(number.toStdString());
    return AddShareData(ansi.c_str(), toOleDate(time));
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

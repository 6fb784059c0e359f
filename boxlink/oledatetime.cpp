#include "boxlink/oledatetime.h"

#include <cmath>

namespace boxlink::oletime {

namespace {
constexpr qint64 kMsPerDay = 86400000;
const QDate kOleEpoch(1899, 12, 30);
}  // namespace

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

}  // namespace boxlink::oletime

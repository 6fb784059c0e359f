#pragma once

#include <QDateTime>

// OLE automation dates as the shared call area stores call times: days since 1899-12-30, the
// fraction being the local time of day. Kept to the millisecond so that the same stored value
// always gives the same date-time.
namespace boxlink::oletime {

double fromDateTime(const QDateTime& time);
QDateTime toDateTime(double days);

}  // namespace boxlink::oletime

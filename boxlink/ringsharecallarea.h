#pragma once

#include "boxlink/boxsessionhooks.h"

namespace boxlink {

// The shared call area through libringshare's C interface. The owner opens the area
// (OpenMapFile) before the session uses it.
class RingshareCallArea : public SharedCallArea {
public:
    int addCall(const QString& number, const QDateTime& time) override;
    int32_t clientHandle() override;
    void setComportState(int32_t state) override;
    void setComPort(int32_t port) override;
};

// Days since 30 December 1899 with the time of day as fraction, as the area stores call times.
double toOleDate(const QDateTime& time);

}  // namespace boxlink

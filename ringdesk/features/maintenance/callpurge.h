// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

class TdmTele;

namespace maintenance {

// The date the delete dialog starts at: the last day of the month before today's.
QDate defaultPurgeDay(const QDate& today);

// Deletes every call up to and including the whole of `day` (every call before the next midnight),
// the boundary travelling as a bound value. Answers the number of calls deleted, or -1 with the
// statement and the server's reason in *error.
int deleteCallsUpTo(TdmTele& dm, const QDate& day, QString* error);

}  // namespace maintenance

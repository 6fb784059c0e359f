// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/maintenance/callpurge.h"

#include "ringdesk/core/datamodule.h"

#include <QSqlError>
#include <QSqlQuery>

namespace maintenance {

// Day 1 of today's month minus one day. So 2024-03-15 gives 2024-02-29, and 2024-01-31 gives
// 2023-12-31.
QDate defaultPurgeDay(const QDate& today)
{
    return QDate(today.year(), today.month(), 1).addDays(-1);
}

int deleteCallsUpTo(TdmTele& dm, const QDate& day, QString* error)
{
    const SqlDialect& d = dm.dialect();
    const QString statement = QStringLiteral("DELETE FROM ") + d.quote(QStringLiteral("Logs")) +
                              QStringLiteral(" WHERE ") + d.quote(QStringLiteral("CTime")) +
                              QStringLiteral(" < ") + d.dateParam(QStringLiteral(":before"));
    // The bound is the following midnight with a strict less-than, so all of `day` goes up to
    // 23:59:59. For day 2024-03-05 the bound is 2024-03-06 00:00:00, and a call at exactly that
    // time stays.
    const QString before = SqlDialect::dateText(day.addDays(1).startOfDay());
    QSqlQuery q(dm.database());
    q.prepare(statement);
    q.bindValue(QStringLiteral(":before"), before);
    if (!q.exec()) {
        if (error)
            *error = statement + QStringLiteral(" [") + before + QStringLiteral("]: ") + q.lastError().text();
        // -1 marks failure. The error carries the statement and the bound value so the log line
        // shows what was run.
        return -1;
    }
    // Qt also answers -1 here when the driver cannot tell how many rows went.
    return q.numRowsAffected();
}

}  // namespace maintenance

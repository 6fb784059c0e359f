// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/callclaimsstore.h"

#include "ringdesk/core/boundstatement.h"

#include <QSqlQuery>
#include <QVariant>

namespace livedesks::claimstore {

// Shared locks: two desks may work on one call, and neither waits for the other.
bool lock(QSqlDatabase& db, int callId)
{
    return runBoundStatement(db, QStringLiteral("SELECT pg_advisory_lock_shared(:space, :call)"),
                             {{QStringLiteral(":space"), kLockSpace}, {QStringLiteral(":call"), callId}}, nullptr);
}

bool unlock(QSqlDatabase& db, int callId)
{
    return runBoundStatement(db, QStringLiteral("SELECT pg_advisory_unlock_shared(:space, :call)"),
                             {{QStringLiteral(":space"), kLockSpace}, {QStringLiteral(":call"), callId}}, nullptr);
}

bool notify(QSqlDatabase& db, const QString& channel, const QString& payload)
{
    return runBoundStatement(db, QStringLiteral("SELECT pg_notify(:channel, :payload)"),
                             {{QStringLiteral(":channel"), channel}, {QStringLiteral(":payload"), payload}}, nullptr);
}

std::optional<QSet<QPair<int, qint64>>> heldClaims(QSqlDatabase& db)
{
    // The two-key form of an advisory lock shows its keys as classid and objid, objsubid 2.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT objid::bigint, pid FROM pg_locks WHERE locktype = 'advisory' "
                                  "AND objsubid = 2 AND classid::bigint = ? AND granted")))
        return std::nullopt;
    q.addBindValue(kLockSpace);
    if (!q.exec())
        return std::nullopt;
    QSet<QPair<int, qint64>> held;
    while (q.next())
        held.insert({q.value(0).toInt(), q.value(1).toLongLong()});
    return held;
}

}  // namespace livedesks::claimstore

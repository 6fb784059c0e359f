// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The statements of the calls' claims (PostgreSQL only); every value bound.
namespace livedesks::claimstore {

// The first key of the claims' advisory locks, the call's ID being the second.
inline constexpr int kLockSpace = 0x5244;

bool lock(QSqlDatabase& db, int callId);
bool unlock(QSqlDatabase& db, int callId);
bool notify(QSqlDatabase& db, const QString& channel, const QString& payload);
// Every claim lock held on the server: (call, server process). nullopt when the query failed.
std::optional<QSet<QPair<int, qint64>>> heldClaims(QSqlDatabase& db);

}  // namespace livedesks::claimstore

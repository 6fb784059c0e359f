// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// The statements of the change feed (PostgreSQL only).
namespace livedesks::store {

// Creates the trigger function and the triggers on Logs and Users unless they are there.
bool installAnnouncer(QSqlDatabase& db, QString* error);
// The server process of a connection; 0 when unknown.
qint64 backendPid(QSqlDatabase& db);

}  // namespace livedesks::store

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>

// The engine's own connection behind an open Qt connection, for what Qt's drivers do not offer
// (online backup, COPY, the server's socket). Null when the driver is another engine's.
struct sqlite3;
struct pg_conn;

sqlite3* sqliteHandle(const QSqlDatabase& db);
pg_conn* postgresHandle(const QSqlDatabase& db);

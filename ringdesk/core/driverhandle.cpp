// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/driverhandle.h"

#include <QSqlDriver>
#include <QVariant>

namespace {

void* handleNamed(const QSqlDatabase& db, const char* typeName)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

}  // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    return static_cast<sqlite3*>(handleNamed(db, "sqlite3*"));
}

pg_conn* postgresHandle(const QSqlDatabase& db)
{
    // Qt 6 names the type after the struct behind libpq's PGconn typedef; earlier ones by the typedef.
    void* handle = handleNamed(db, "pg_conn*");
    return static_cast<pg_conn*>(handle ? handle : handleNamed(db, "PGconn*"));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class SqlDialect;

// The client's tables (Users, Logs, State), the call view "vTeleLogs" and the indexes its statements
// need. Created by the program when the database holds none of the three tables.
namespace schema {

// The statements that create everything, in order, for the engine of dialect.
QStringList createStatements(const SqlDialect& dialect);

// Names of the user tables and views of the connected database.
QStringList tablesAndViews(QSqlDatabase& db, const SqlDialect& dialect, QString* error = nullptr);

// Creates the schema when none of Users, Logs, State exists (in one transaction); in a database that
// has them, drops the telephone index of earlier versions. True when the schema is there afterwards
// (created now or found); false with *error otherwise.
bool ensure(QSqlDatabase& db, const SqlDialect& dialect, QString* error = nullptr);

// Drops the trigram index of the six telephone columns that earlier versions built: every contact
// write paid for it. The contact matcher indexes the contains rule instead, outside the writes
// (ContactMatcher::containsCondition). An older desk on the same server builds the trigram index
// again for itself, which costs only speed.
void retireTelephoneIndex(QSqlDatabase& db, const SqlDialect& dialect);

}  // namespace schema

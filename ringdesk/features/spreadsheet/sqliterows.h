// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Many rows into a SQLite table through multi-row INSERTs prepared on the connection a QSqlDatabase
// already holds (and in its open transaction), with values bound straight to SQLite: Qt's binding
// keeps books on every value it binds, which cost more than SQLite's own work on the rows. A statement
// of one row each would cost more still: SQLite sets up every statement's run (its cursors on the
// table, its indexes and what its triggers write) anew.
namespace sheets {

class SqliteRows {
public:
    // A SQLite connection whose handle the statements can use; false for any other driver.
    static bool usable(const QSqlDatabase& db);
    // A value bound here exactly as Qt's SQLite driver binds it: null, text, bytes, integer or real.
    // Anything else is for Qt's own binding.
    static bool bindable(const QVariant& value);
    // Inserts rows, their values at columns, with statements of head ("INSERT INTO t (a, b) VALUES ")
    // and up to perStatement copies of tuple ("(?, ?)"); false with *error when SQLite refuses a
    // statement. What ran before it stays in the transaction, for the caller to roll back.
    static bool insert(const QSqlDatabase& db, const QString& head, const QString& tuple, int perStatement,
                       const QList<QList<QVariant>>& rows, const QList<int>& columns, QString* error);
};

}  // namespace sheets

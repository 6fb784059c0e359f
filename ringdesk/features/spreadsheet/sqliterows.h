// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Many rows into a SQLite table through one single-row INSERT prepared on the connection a
// QSqlDatabase already holds (and in its open transaction), run once per row. Its text does not grow
// with the batch, and values go straight to SQLite: Qt's binding keeps books on every value it binds,
// which costs more than SQLite's own work on the row.
namespace sheets {

class SqliteRows {
public:
    // A SQLite connection whose handle the statements can use; false for any other driver.
    static bool usable(const QSqlDatabase& db);
    // A value bound here exactly as Qt's SQLite driver binds it: null, text, bytes, integer or real.
    // Anything else is for Qt's own binding.
    static bool bindable(const QVariant& value);
    // Runs statement (an INSERT with one "?" per column) for each row, with the row's values at
    // columns; false with *error at the first row SQLite refuses. What ran before it stays in the
    // transaction, for the caller to roll back.
    static bool insert(const QSqlDatabase& db, const QString& statement, const QList<QList<QVariant>>& rows,
                       const QList<int>& columns, QString* error);
};

}  // namespace sheets

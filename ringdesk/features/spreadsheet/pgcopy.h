// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Many rows into a PostgreSQL table through COPY … FROM STDIN on the connection a QSqlDatabase
// already holds (and in its open transaction): the server reads them as one stream instead of
// parsing and planning a statement for every few hundred rows. Values travel in COPY's text form.
namespace sheets {

class PgCopy {
public:
    // A PostgreSQL connection that COPY can use; false for any other driver.
    static bool usable(const QSqlDatabase& db);
    // Appends a value in COPY's text form (an invalid or null value is NULL); tab after it is the caller's.
    static void appendValue(const QVariant& value, QByteArray& out);
    // Sends rows (each ending in '\n') for a statement "COPY table (columns) FROM STDIN"; false with
    // *error when the server refuses one of them, which leaves its transaction failed.
    static bool copy(const QSqlDatabase& db, const QString& statement, const QByteArray& rows, QString* error);
};

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

enum class SqlEngine { Sqlite, Postgres };

// Everything the client's statements need that differs between the embedded engine (SQLite) and the
// server engine (PostgreSQL). Identifiers handed to it come only from the program's own fixed lists;
// values always travel as bound parameters.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual SqlEngine engine() const = 0;
    virtual QString driverName() const = 0;  // the QtSql driver
    // Settings of a freshly opened connection.
    virtual void prepareSession(QSqlDatabase& db) const;

    // A table or column name in the engine's quoting ("[User]" or "\"user\"").
    virtual QString quote(const QString& identifier) const = 0;
    // The select limited to its first n rows.
    virtual QString firstRows(const QString& select, int n) const = 0;
    // An expression for a bound date-time parameter (":t" -> "CAST(:t AS timestamp)").
    virtual QString dateParam(const QString& placeholder) const = 0;
    // The test "this call is not handled yet" (Done empty or false).
    virtual QString notHandled(const QString& column = QStringLiteral("Done")) const = 0;
    // The hour of day (0 … 23, an integer) and the day (text "yyyy-MM-dd") of a date-time expression,
    // for grouping calls by them.
    virtual QString hourOf(const QString& expression) const = 0;
    virtual QString dayOf(const QString& expression) const = 0;
    // "column contains the bound text", with the parameter bound to containsPattern(text).
    virtual QString containsTest(const QString& column, const QString& placeholder) const;
    // "A contact's telephone column contains the text": a condition on Users and its bound values,
    // a scan of the six columns. A contact matcher may answer the same from its own index.
    struct Condition {
        QString sql;
        QList<QPair<QString, QVariant>> values;
    };
    Condition telephoneContains(const QString& text) const;
    // Statements that drop the trigram index of the six columns that earlier versions kept on Users
    // (each harmless when it is missing): every contact write paid for it.
    virtual QStringList retiredTelephoneIndexStatements() const = 0;

    // One row per user table and view: their names.
    virtual QString tablesAndViewsQuery() const = 0;
    // Column types for the schema.
    enum class ColumnType { Key, Text, LongText, Integer, Boolean, DateTime };
    virtual QString columnType(ColumnType type) const = 0;
    // An insert statement that also answers the new key as its only column.
    virtual QString insertReturningKey(const QString& insert, const QString& keyColumn) const;

    // Stores the call (number, time) unless the engine's repeat rule says it is already there.
    // True when the statement ran (stored or not); *stored tells which.
    virtual bool logCall(QSqlDatabase& db, const QString& number, const QString& timeText, bool* stored,
                         QString* error) const = 0;

    // Upgrade scripts: whether they run in one transaction, with a savepoint around each statement
    // so that one failing statement does not abort the rest.
    virtual bool scriptsInTransaction() const = 0;

    // Writes a consistent copy of the connected database to the file target (embedded engine) or
    // answers false with a reason.
    virtual bool backupTo(QSqlDatabase& db, const QString& target, QString* error) const = 0;

    // Date-time values as bound texts: local time, "yyyy-MM-dd hh:mm:ss".
    static QString dateText(const QDateTime& t);
    // "%text%" with LIKE's wildcards in text escaped by '\'.
    static QString containsPattern(const QString& text);
};

// The dialect of an engine (stateless; shared by every connection of that engine).
const SqlDialect& dialectFor(SqlEngine engine);

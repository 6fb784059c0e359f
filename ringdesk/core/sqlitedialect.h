// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

// The embedded database: one SQLite file (in place of the Access file).
class SqliteDialect : public SqlDialect {
public:
    SqlEngine engine() const override { return SqlEngine::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void prepareSession(QSqlDatabase& db) const override;
    QString quote(const QString& identifier) const override;
    QString firstRows(const QString& select, int n) const override;
    // Date-times are stored as the "yyyy-MM-dd hh:mm:ss" texts made by dateText, so the bound text
    // is used as it stands without a cast.
    QString dateParam(const QString& placeholder) const override { return placeholder; }
    QString notHandled(const QString& column) const override;
    QString hourOf(const QString& expression) const override;
    QString dayOf(const QString& expression) const override;
    QString tablesAndViewsQuery() const override;
    QStringList retiredTelephoneIndexStatements() const override;
    QString columnType(ColumnType type) const override;
    bool logCall(QSqlDatabase& db, const QString& number, const QString& timeText, bool* stored,
                 QString* error) const override;
    // Upgrade scripts run statement by statement here, with no surrounding transaction or
    // savepoints.
    bool scriptsInTransaction() const override { return false; }
    // Any existing file at the target is removed first, because VACUUM INTO will not overwrite it.
    // If the removal fails, the backup stops with a reason.
    bool backupTo(QSqlDatabase& db, const QString& target, QString* error) const override;
};

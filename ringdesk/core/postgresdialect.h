// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

// The server database shared by several desks: PostgreSQL (in place of SQL Server). Names are kept in
// lower case so that "ID" and "id" in statements reach the same column.
class PostgresDialect : public SqlDialect {
public:
    SqlEngine engine() const override { return SqlEngine::Postgres; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    void prepareSession(QSqlDatabase& db) const override;
    QString quote(const QString& identifier) const override;
    QString firstRows(const QString& select, int n) const override;
    QString dateParam(const QString& placeholder) const override;
    QString notHandled(const QString& column) const override;
    QString hourOf(const QString& expression) const override;
    QString dayOf(const QString& expression) const override;
    QString tablesAndViewsQuery() const override;
    QString containsTest(const QString& column, const QString& placeholder) const override;
    QStringList retiredTelephoneIndexStatements() const override;
    QString columnType(ColumnType type) const override;
    bool logCall(QSqlDatabase& db, const QString& number, const QString& timeText, bool* stored,
                 QString* error) const override;
    bool scriptsInTransaction() const override { return true; }
    bool backupTo(QSqlDatabase& db, const QString& target, QString* error) const override;

    // Key of the transaction-scoped advisory lock that serialises call logging between desks.
    static constexpr qint64 kLogCallLock = 0x52444C47;  // "RDLG"
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/sqlitedialect.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

void SqliteDialect::prepareSession(QSqlDatabase& db) const
{
    // Write-ahead log: a call is stored with one sync instead of several, and readers never block
    // the writer. FULL syncs every commit, so a logged call survives a power cut.
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

QString SqliteDialect::quote(const QString& identifier) const
{
    return u'[' + identifier + u']';
}

QString SqliteDialect::firstRows(const QString& select, int n) const
{
    return select + QStringLiteral(" LIMIT ") + QString::number(n);
}

QString SqliteDialect::notHandled(const QString& column) const
{
    return QStringLiteral("COALESCE(") + quote(column) + QStringLiteral(", 0) = 0");
}

// Date-times are stored as "yyyy-mm-dd hh:nn:ss" texts: the parts are cut out, not parsed.
QString SqliteDialect::hourOf(const QString& expression) const
{
    return QStringLiteral("CAST(substr(") + expression + QStringLiteral(", 12, 2) AS INTEGER)");
}

QString SqliteDialect::dayOf(const QString& expression) const
{
    return QStringLiteral("substr(") + expression + QStringLiteral(", 1, 10)");
}

QString SqliteDialect::tablesAndViewsQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'UsersTele%' "
                          "ORDER BY name");
}

QStringList SqliteDialect::retiredTelephoneIndexStatements() const
{
    // The full-text table over the six columns and the triggers that fed it.
    return {QStringLiteral("DROP TRIGGER IF EXISTS [UsersTele_ai]"),
            QStringLiteral("DROP TRIGGER IF EXISTS [UsersTele_ad]"),
            QStringLiteral("DROP TRIGGER IF EXISTS [UsersTele_au]"),
            QStringLiteral("DROP TABLE IF EXISTS [UsersTele]")};
}

QString SqliteDialect::columnType(ColumnType type) const
{
    switch (type) {
    case ColumnType::Key:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Text:
    case ColumnType::LongText:
        return QStringLiteral("TEXT");
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return QStringLiteral("INTEGER");
    case ColumnType::DateTime:
        return QStringLiteral("TEXT");  // local "yyyy-mm-dd hh:nn:ss", which also sorts right
    }
    return QStringLiteral("TEXT");
}

bool SqliteDialect::logCall(QSqlDatabase& db, const QString& number, const QString& timeText, bool* stored,
                            QString* error) const
{
    // One desk owns the embedded file, so every call is stored, as with the Access file.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO [Logs] ([Tele], [CTime]) VALUES (:tele, :ctime)"));
    q.bindValue(QStringLiteral(":tele"), number);
    q.bindValue(QStringLiteral(":ctime"), timeText);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (stored)
        *stored = true;
    return true;
}

bool SqliteDialect::backupTo(QSqlDatabase& db, const QString& target, QString* error) const
{
    // VACUUM INTO refuses an existing file and writes a consistent, compact copy.
    if (QFile::exists(target) && !QFile::remove(target)) {
        if (error)
            *error = QStringLiteral("cannot replace ") + target;
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO :target"));
    q.bindValue(QStringLiteral(":target"), target);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

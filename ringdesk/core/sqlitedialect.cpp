// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/sqlitedialect.h"

#include "ringdesk/core/contactcolumns.h"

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

SqlDialect::Condition SqliteDialect::telephoneContains(const QString& text, bool indexed) const
{
    // The trigram index finds substrings of three characters or more; shorter texts are scanned.
    if (!indexed || text.size() < 3)
        return SqlDialect::telephoneContains(text, false);
    QString phrase = text;
    phrase.replace(u'"', QStringLiteral("\"\""));
    Condition c;
    c.sql = QStringLiteral("[ID] IN (SELECT rowid FROM [UsersTele] WHERE [UsersTele] MATCH :tele)");
    c.values.append({QStringLiteral(":tele"), u'"' + phrase + u'"'});
    return c;
}

QStringList SqliteDialect::telephoneIndexStatements() const
{
    // An external-content FTS5 table over the six numbers, kept in step by triggers.
    const QStringList& telephones = contactcolumns::telephoneFields();
    const QString cols = telephones.join(QStringLiteral(", "));
    const QString oldCols = QStringLiteral("old.") + telephones.join(QStringLiteral(", old."));
    const QString newCols = QStringLiteral("new.") + telephones.join(QStringLiteral(", new."));
    const QString add = QStringLiteral("INSERT INTO [UsersTele] (rowid, ") + cols +
                        QStringLiteral(") VALUES (new.ID, ") + newCols + QStringLiteral(");");
    const QString remove = QStringLiteral("INSERT INTO [UsersTele] ([UsersTele], rowid, ") + cols +
                           QStringLiteral(") VALUES ('delete', old.ID, ") + oldCols + QStringLiteral(");");
    return {
        QStringLiteral("CREATE VIRTUAL TABLE [UsersTele] USING fts5(") + cols +
            QStringLiteral(", content='Users', content_rowid='ID', tokenize='trigram')"),
        QStringLiteral("CREATE TRIGGER [UsersTele_ai] AFTER INSERT ON [Users] BEGIN ") + add +
            QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER [UsersTele_ad] AFTER DELETE ON [Users] BEGIN ") + remove +
            QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER [UsersTele_au] AFTER UPDATE ON [Users] BEGIN ") + remove + u' ' + add +
            QStringLiteral(" END"),
        QStringLiteral("INSERT INTO [UsersTele] ([UsersTele]) VALUES ('rebuild')"),
    };
}

QString SqliteDialect::telephoneIndexProbe() const
{
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'UsersTele_au'");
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

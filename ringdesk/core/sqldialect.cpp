// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/sqldialect.h"

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/postgresdialect.h"
#include "ringdesk/core/sqlitedialect.h"

void SqlDialect::prepareSession(QSqlDatabase& db) const
{
    Q_UNUSED(db);
}

QString SqlDialect::containsTest(const QString& column, const QString& placeholder) const
{
    return quote(column) + QStringLiteral(" LIKE ") + placeholder + QStringLiteral(" ESCAPE '\\'");
}

SqlDialect::Condition SqlDialect::telephoneContains(const QString& text) const
{
    Condition c;
    QStringList tests;
    const QStringList& columns = contactcolumns::telephoneFields();
    for (int i = 0; i < columns.size(); ++i) {
        const QString placeholder = QStringLiteral(":tele%1").arg(i + 1);
        tests << containsTest(columns[i], placeholder);
        c.values.append({placeholder, containsPattern(text)});
    }
    c.sql = u'(' + tests.join(QStringLiteral(" OR ")) + u')';
    return c;
}

QString SqlDialect::insertReturningKey(const QString& insert, const QString& keyColumn) const
{
    // Both engines (SQLite 3.35+, PostgreSQL) answer RETURNING; QPSQL has no last-insert id.
    return insert + QStringLiteral(" RETURNING ") + quote(keyColumn);
}

QString SqlDialect::dateText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SqlDialect::containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

const SqlDialect& dialectFor(SqlEngine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (engine == SqlEngine::Postgres)
        return postgres;
    return sqlite;
}

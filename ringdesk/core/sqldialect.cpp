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

SqlDialect::Condition SqlDialect::telephoneContains(const QString& text, bool indexed) const
{
    Q_UNUSED(indexed);  // an index on the columns themselves serves this form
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
    // Written digit by digit: an import formats one for every record, and the general formatter
    // reads its pattern each time. Years beyond four digits go the general way.
    const QDate date = t.date();
    const QTime time = t.time();
    if (!t.isValid() || date.year() < 0 || date.year() > 9999)
        return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QString text(19, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
        out += digits;
    };
    auto sep = [&out](char16_t c) { *out++ = c; };
    put(date.year(), 4);
    sep(u'-');
    put(date.month(), 2);
    sep(u'-');
    put(date.day(), 2);
    sep(u' ');
    put(time.hour(), 2);
    sep(u':');
    put(time.minute(), 2);
    sep(u':');
    put(time.second(), 2);
    return text;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/sqldialect.h"

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/postgresdialect.h"
#include "ringdesk/core/sqlitedialect.h"

// The base dialect needs no session settings and does nothing. SqliteDialect overrides it to
// switch the journal mode and sync level of each new connection.
void SqlDialect::prepareSession(QSqlDatabase& db) const
{
    Q_UNUSED(db);
}

QString SqlDialect::containsTest(const QString& column, const QString& placeholder) const
{
    // The backslash is named as the LIKE escape character so that the wildcards containsPattern
    // escapes match only themselves. For column Tele1 under SQLite this gives "[Tele1] LIKE :p
    // ESCAPE '\'".
    return quote(column) + QStringLiteral(" LIKE ") + placeholder + QStringLiteral(" ESCAPE '\\'");
}

// Each telephone column gets its own placeholder, numbered from 1 (":tele1", ":tele2", …), and
// every one is bound to the same escaped pattern. The OR of the tests is wrapped in parentheses so
// that the condition can be ANDed with others safely.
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

// The fast path writes every part as exactly two digits, so only a valid date-time with a
// four-digit year takes it. Any other year, or an invalid value, goes through the format string.
QString SqlDialect::dateText(const QDateTime& t)
{
    int year = 0, month = 0, day = 0;
    t.date().getDate(&year, &month, &day);
    if (!t.isValid() || year < 1000 || year > 9999)
        return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Written digit by digit: a report or export asks for this once per row, and a format string
    // is parsed again on every call.
    const QTime time = t.time();
    // The year is split into its first two and last two digits, giving seven two-digit parts.
    // Those 14 digits and the 5 separators in kAfter fill the 19 characters exactly. kAfter is 0
    // after the century part and after the seconds, so nothing is written there.
    const int parts[] = {year / 100, year % 100, month, day, time.hour(), time.minute(), time.second()};
    static constexpr char16_t kAfter[] = {0, u'-', u'-', u' ', u':', u':', 0};
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 7; ++i) {
        *out++ = QChar(u'0' + parts[i] / 10);
        *out++ = QChar(u'0' + parts[i] % 10);
        if (kAfter[i])
            *out++ = QChar(kAfter[i]);
    }
    return text;
}

QString SqlDialect::containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    // The backslash itself is escaped too, so a literal "\" in the text cannot escape the
    // character after it. For example, "50%_" becomes "%50\%\_%".
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// Both dialects are built once, on the first call, and shared from then on. Any engine other than
// Postgres gets the SQLite dialect.
const SqlDialect& dialectFor(SqlEngine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (engine == SqlEngine::Postgres)
        return postgres;
    return sqlite;
}

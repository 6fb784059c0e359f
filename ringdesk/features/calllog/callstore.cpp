// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/calllog/callstore.h"

#include "ringdesk/core/contactcolumns.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace calllog {

namespace {

// The statement is prepared, every value is bound by its name and the statement is executed. On a
// prepare or exec failure, ok stays false and error holds the driver's text. statement is filled
// in every case for messages. With wantKey, the first column of the first row becomes key, such as
// MAX(ID) or a returned ID.
Outcome run(const QString& connection, const QString& statement, const SqlDialect::Condition& values,
            bool wantKey = false)
{
    Outcome out;
    out.statement = statement;
    // The false argument means the connection is not opened here, so it must already be open.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(statement)) {
        out.error = q.lastError().text();
        return out;
    }
    for (const auto& v : values.values)
        q.bindValue(v.first, v.second);
    if (!q.exec()) {
        out.error = q.lastError().text();
        return out;
    }
    out.ok = true;
    out.rows = q.numRowsAffected();
    if (wantKey && q.next())
        out.key = q.value(0);
    return out;
}

}  // namespace

// The id is bound as an integer. Deleting an ID that is already gone still succeeds, with rows 0.
Outcome deleteCall(const QString& connection, const SqlDialect& d, const QVariant& id)
{
    SqlDialect::Condition c;
    c.values.append({QStringLiteral(":id"), id.toLongLong()});
    return run(connection,
               QStringLiteral("DELETE FROM ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
                   d.quote(QStringLiteral("ID")) + QStringLiteral(" = :id"),
               c);
}

// This runs on source (the view) with the caller's condition and bound values. When no row
// matches, MAX yields a null key.
Outcome newestShown(const QString& connection, const SqlDialect& d, const QString& source,
                    const SqlDialect::Condition& condition)
{
    QString text = QStringLiteral("SELECT MAX(") + d.quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                   d.quote(source);
    if (!condition.sql.isEmpty())
        text += QStringLiteral(" WHERE ") + condition.sql;
    return run(connection, text, condition, true);
}

// The subquery runs over source, but the rows are deleted from Logs. The condition is wrapped in
// parentheses so that an OR inside it cannot escape the ID bound. For example, with newestId 3 and
// call 4 arriving afterwards, call 4 matches the condition but stays.
Outcome deleteShown(const QString& connection, const SqlDialect& d, const QString& source,
                    const SqlDialect::Condition& condition, const QVariant& newestId)
{
    const QString id = d.quote(QStringLiteral("ID"));
    // The :newest value goes into a copy, so the caller's condition is left unchanged.
    SqlDialect::Condition bounded = condition;
    bounded.values.append({QStringLiteral(":newest"), newestId.toLongLong()});
    QString inner = QStringLiteral("SELECT ") + id + QStringLiteral(" FROM ") + d.quote(source) +
                    QStringLiteral(" WHERE ") + id + QStringLiteral(" <= :newest");
    if (!condition.sql.isEmpty())
        inner += QStringLiteral(" AND (") + condition.sql + u')';
    return run(connection,
               QStringLiteral("DELETE FROM ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
                   id + QStringLiteral(" IN (") + inner + u')',
               bounded);
}

// The filter (queryTag not 0) and the order match the contact columns in queryFields.
const QStringList& savedContactFields()
{
    // The contact columns that have a box in the call-log window.
    static const QStringList fields = [] {
        QStringList list;
        for (const contactcolumns::Column& c : contactcolumns::kColumns)
            if (c.queryTag != 0)
                list << QString::fromLatin1(c.field);
        return list;
    }();
    return fields;
}

Outcome saveCaller(const QString& connection, const SqlDialect& d, QHash<QString, QString>& values,
                   const QVariant& uid, const QVariant& callId, const QString& callNumber,
                   const QDateTime& now)
{
    SqlDialect::Condition c;
    const QStringList& fields = savedContactFields();
    const QString users = d.quote(QStringLiteral("Users"));
    // A uid that is null or has empty text leads to an insert instead of an update.
    if (!uid.isNull() && !uid.toString().isEmpty()) {
        QStringList sets;
        // Every saved field is written. A field missing from values is bound as an empty string,
        // so its column is cleared.
        for (int i = 0; i < fields.size(); ++i) {
            const QString p = QStringLiteral(":f%1").arg(i);
            sets << d.quote(fields[i]) + QStringLiteral(" = ") + p;
            c.values.append({p, values.value(fields[i])});
        }
        c.values.append({QStringLiteral(":uid"), uid.toLongLong()});
        Outcome out = run(connection,
                          QStringLiteral("UPDATE ") + users + QStringLiteral(" SET ") +
                              sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                              d.quote(QStringLiteral("ID")) + QStringLiteral(" = :uid"),
                          c);
        // key holds uid even when the update fails.
        out.key = uid;
        if (out.ok && out.rows == 0) {
            // Another desk deleted the contact meanwhile: nothing was stored.
            out.ok = false;
            out.error = QStringLiteral("0 rows");
        }
        return out;
    }
    // Only an empty Tele1 is filled. The caller's map is changed too, so the window sees the
    // number that was stored.
    if (values.value(QStringLiteral("Tele1")).isEmpty())
        values[QStringLiteral("Tele1")] = callNumber;
    QStringList names, params;
    for (int i = 0; i < fields.size(); ++i) {
        const QString p = QStringLiteral(":f%1").arg(i);
        names << d.quote(fields[i]);
        params << p;
        c.values.append({p, values.value(fields[i])});
    }
    // CDate records the now that is passed in, through the dialect's date parameter.
    names << d.quote(QStringLiteral("CDate"));
    params << d.dateParam(QStringLiteral(":cdate"));
    c.values.append({QStringLiteral(":cdate"), SqlDialect::dateText(now)});
    const QString insert = QStringLiteral("INSERT INTO ") + users + QStringLiteral(" (") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           params.join(QStringLiteral(", ")) + u')';
    // insertReturningKey makes the insert return the new ID, and wantKey reads it into key.
    Outcome out = run(connection, d.insertReturningKey(insert, QStringLiteral("ID")), c, true);
    // Linking is skipped when the insert failed, gave no key, or there is no call to link.
    if (!out.ok || !out.key.isValid() || callId.isNull())
        return out;
    SqlDialect::Condition link;
    link.values.append({QStringLiteral(":uid"), out.key.toLongLong()});
    link.values.append({QStringLiteral(":id"), callId.toLongLong()});
    const Outcome linked =
        run(connection,
            QStringLiteral("UPDATE ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" SET ") +
                d.quote(QStringLiteral("UserID")) + QStringLiteral(" = :uid WHERE ") +
                d.quote(QStringLiteral("ID")) + QStringLiteral(" = :id"),
            link);
    // If linking fails, the whole save is reported as failed with the link's statement and error.
    // The inserted contact remains, and key still holds its ID.
    if (!linked.ok) {
        out.ok = false;
        out.statement = linked.statement;
        out.error = linked.error;
    }
    return out;
}

}  // namespace calllog

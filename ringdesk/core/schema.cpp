// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/schema.h"

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace schema {

namespace {

using CT = SqlDialect::ColumnType;
// A column as a name and an abstract type; createTable() turns the type into the dialect's own
// SQL.
struct Column {
    const char* name;
    CT type;
};

// Each name is quoted and followed by the dialect's type, so {"ID", Key} becomes the quoted ID
// followed by whatever columnType(Key) gives.
QString createTable(const SqlDialect& d, const QString& table, const std::vector<Column>& columns)
{
    QStringList defs;
    for (const Column& c : columns)
        defs << d.quote(QString::fromLatin1(c.name)) + u' ' + d.columnType(c.type);
    return QStringLiteral("CREATE TABLE ") + d.quote(table) + QStringLiteral(" (") +
           defs.join(QStringLiteral(", ")) + u')';
}

// Columns keep the given order, which matters for the two-column index on State.
QString createIndex(const SqlDialect& d, const QString& name, const QString& table,
                    const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << d.quote(c);
    return QStringLiteral("CREATE INDEX ") + d.quote(name) + QStringLiteral(" ON ") + d.quote(table) +
           QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + u')';
}

CT storedType(contactcolumns::Kind kind)
{
    switch (kind) {
    case contactcolumns::Kind::Memo:
        return CT::LongText;
    case contactcolumns::Kind::Date:
        return CT::DateTime;
    case contactcolumns::Kind::Text:
    case contactcolumns::Kind::Telephone:
        break;
    }
    return CT::Text;
}

// The key, then the contact columns in their stored order.
std::vector<Column> usersColumns()
{
    // The key comes first; the contact columns follow sorted by tablePosition, whatever their
    // order in kColumns, and only pointers to them are sorted.
    std::vector<Column> columns{{"ID", CT::Key}};
    std::vector<const contactcolumns::Column*> stored;
    for (const contactcolumns::Column& c : contactcolumns::kColumns)
        stored.push_back(&c);
    std::sort(stored.begin(), stored.end(),
              [](const auto* a, const auto* b) { return a->tablePosition < b->tablePosition; });
    for (const contactcolumns::Column* c : stored)
        columns.push_back({c->field, storedType(c->kind)});
    return columns;
}

}  // namespace

QStringList createStatements(const SqlDialect& d)
{
    QStringList s;
    // Tables come first, then the indexes and the view, since both need the tables to exist when
    // the statements run in order.
    s << createTable(d, QStringLiteral("Users"), usersColumns());
    s << createTable(d, QStringLiteral("Logs"),
                     {{"ID", CT::Key},
                      {"Tele", CT::Text},
                      {"CTime", CT::DateTime},
                      {"Done", CT::Boolean},
                      {"Note", CT::LongText},
                      {"Deal", CT::LongText},
                      {"Recorder", CT::Text},
                      {"Operater", CT::Text},
                      {"UserID", CT::Integer}});
    // ID is not used by the client's statements; it gives the settings editor a key to edit rows by.
    s << createTable(d, QStringLiteral("State"),
                     {{"ID", CT::Key},
                      {"Section", CT::Text},
                      {"Ident", CT::Text},
                      {"Value", CT::LongText},
                      {"Kind", CT::Integer},
                      {"Rem", CT::LongText},
                      {"ModiDate", CT::DateTime}});

    // One single-column index per telephone field, named ix_Users_ followed by the field.
    for (const QString& col : contactcolumns::telephoneFields()) {
        s << createIndex(d, QStringLiteral("ix_Users_") + col, QStringLiteral("Users"), {col});
    }
    s << createIndex(d, QStringLiteral("ix_Users_User"), QStringLiteral("Users"), {QStringLiteral("User")});
    s << createIndex(d, QStringLiteral("ix_Logs_Tele"), QStringLiteral("Logs"), {QStringLiteral("Tele")});
    s << createIndex(d, QStringLiteral("ix_Logs_CTime"), QStringLiteral("Logs"), {QStringLiteral("CTime")});
    s << createIndex(d, QStringLiteral("ix_Logs_UserID"), QStringLiteral("Logs"), {QStringLiteral("UserID")});
    s << createIndex(d, QStringLiteral("ix_State_Section_Ident"), QStringLiteral("State"),
                     {QStringLiteral("Section"), QStringLiteral("Ident")});

    // One row per call, with the linked contact's columns (empty when the call has no contact).
    QStringList cols{QStringLiteral("l.") + d.quote(QStringLiteral("ID")) + QStringLiteral(" AS ") +
                         d.quote(QStringLiteral("ID")),
                     QStringLiteral("u.") + d.quote(QStringLiteral("ID")) + QStringLiteral(" AS ") +
                         d.quote(QStringLiteral("UID"))};
    // The view's columns are l.ID as ID and u.ID as UID, then these call columns, then the
    // contact's editable fields.
    for (const char* c : {"CTime", "Tele", "Note", "Deal", "Recorder", "Operater"})
        cols << QStringLiteral("l.") + d.quote(QString::fromLatin1(c));
    for (const QString& c : contactcolumns::editableFields())
        cols << QStringLiteral("u.") + d.quote(c);
    // The LEFT JOIN keeps every call, including those whose UserID matches no user.
    s << QStringLiteral("CREATE VIEW ") + d.quote(QStringLiteral("vTeleLogs")) +
             QStringLiteral(" AS SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
             d.quote(QStringLiteral("Logs")) + QStringLiteral(" l LEFT JOIN ") +
             d.quote(QStringLiteral("Users")) + QStringLiteral(" u ON u.") + d.quote(QStringLiteral("ID")) +
             QStringLiteral(" = l.") + d.quote(QStringLiteral("UserID"));
    return s;
}

QStringList tablesAndViews(QSqlDatabase& db, const SqlDialect& dialect, QString* error)
{
    QStringList names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // On failure the list is empty and only the error tells it apart from an empty database.
    if (!q.exec(dialect.tablesAndViewsQuery())) {
        if (error)
            *error = q.lastError().text();
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

namespace {

// -1 when the list cannot be read, else whether any of the client's tables exists.
int anyClientTable(QSqlDatabase& db, const SqlDialect& dialect, QString* error)
{
    QString listError;
    const QStringList existing = tablesAndViews(db, dialect, &listError);
    // An empty list can mean a failure or a database with no tables, so the error text decides.
    if (!listError.isEmpty()) {
        if (error)
            *error = listError;
        return -1;
    }
    for (const QString& name : existing) {
        // Compared without regard to case, since the server may answer the names in lower case.
        for (const char* t : {"Users", "Logs", "State"})
            if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                return 1;
    }
    return 0;
}

}  // namespace

bool ensure(QSqlDatabase& db, const SqlDialect& dialect, QString* error)
{
    const int found = anyClientTable(db, dialect, error);
    if (found < 0)
        return false;
    if (found > 0) {  // a database prepared elsewhere keeps its tables
        // Only the telephone index work runs here; tables, indexes or the view that are missing
        // are not created.
        retireTelephoneIndex(db, dialect);
        return true;
    }
    // All statements run in one transaction, so on an engine with transactional DDL a failure
    // leaves none of them behind.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const QString& statement : createStatements(dialect)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            // The message holds the server's error, a line break and the failing statement.
            const QString failure = q.lastError().text() + QStringLiteral("\n") + statement;
            db.rollback();
            // Another desk may have created the schema at the same moment.
            if (anyClientTable(db, dialect, nullptr) > 0)
                return true;
            if (error)
                *error = failure;
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        // A failed commit is rolled back so the connection does not stay inside the transaction.
        db.rollback();
        return false;
    }
    return true;
}

void retireTelephoneIndex(QSqlDatabase& db, const SqlDialect& dialect)
{
    // Each failure is only warned about and the next statement still runs; nothing is returned, so
    // ensure() goes on regardless.
    for (const QString& statement : dialect.retiredTelephoneIndexStatements()) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            qWarning("telephone index: %s", qUtf8Printable(q.lastError().text()));
    }
}

}  // namespace schema

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tags/tagstore.h"

#include "ringdesk/core/boundstatement.h"
#include "ringdesk/core/recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tags {

TagStore::TagStore(QString connectionName, const SqlDialect& dialect)
    : m_connection(std::move(connectionName)), m_dialect(&dialect)
{
}

// Any table whose name matches kTable without regard to case counts as present, so a second call
// returns true without running anything. Otherwise it builds one CREATE TABLE from the dialect's
// quoting and column types. The UNIQUE on Pattern is what lets put() keep exactly one row per
// pattern.
bool TagStore::ensureTable()
{
    const SqlDialect& d = *m_dialect;
    // The second argument is false, so the existing connection is used as it stands and is not
    // opened here.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.tables().contains(kTable, Qt::CaseInsensitive))
        return true;
    using CT = SqlDialect::ColumnType;
    return run(QStringLiteral("CREATE TABLE ") + d.quote(kTable) + QStringLiteral(" (") + d.quote("ID") + u' ' +
                   d.columnType(CT::Key) + QStringLiteral(", ") + d.quote("Pattern") + u' ' +
                   d.columnType(CT::Text) + QStringLiteral(" NOT NULL UNIQUE, ") + d.quote("Label") + u' ' +
                   d.columnType(CT::Text) + QStringLiteral(", ") + d.quote("Kind") + u' ' +
                   d.columnType(CT::Text) + u')',
               {});
}

// Rows come back in ID order. Because put() deletes and re-inserts, a replaced pattern moves to
// the end: putting "400*", then "13800138000", then " 400* " again loads as "13800138000", "400*".
// If the query fails (for example, no table yet), the list is empty, so callers see no tags rather
// than an error.
QList<NumberTag> TagStore::load() const
{
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // A single forward pass over the result is all the loop needs.
    q.setForwardOnly(true);
    QList<NumberTag> list;
    if (!q.exec(QStringLiteral("SELECT ") + d.quote("Pattern") + QStringLiteral(", ") + d.quote("Label") +
                QStringLiteral(", ") + d.quote("Kind") + QStringLiteral(" FROM ") + d.quote(kTable) +
                QStringLiteral(" ORDER BY ") + d.quote("ID")))
        return list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

// Returns the row count and the highest ID. Callers compare two stamps to see whether rows were
// added or deleted. An edit of Label or Kind in place changes neither number. A failed query gives
// {-1, -1}, which differs from the stamp of any readable table.
TagStore::Stamp TagStore::stamp() const
{
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT COUNT(*), MAX(") + d.quote("ID") + QStringLiteral(") FROM ") + d.quote(kTable)) ||
        !q.next())
        return {-1, -1};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

bool TagStore::run(const QString& statement, const QList<QPair<QString, QVariant>>& values)
{
    // Cleared first, so lastError() describes only the latest statement.
    m_error.clear();
    return runBoundStatement(QSqlDatabase::database(m_connection, false), statement, values, &m_error);
}

// The pattern is trimmed, so " 400* " and "400*" are one row. The old row is deleted first and the
// new one inserted afterwards. If the delete fails, nothing is inserted. The two statements run
// separately.
bool TagStore::put(const NumberTag& tag)
{
    const SqlDialect& d = *m_dialect;
    const QString pattern = tag.pattern.trimmed();
    if (!remove(pattern))
        return false;
    return run(QStringLiteral("INSERT INTO ") + d.quote(kTable) + QStringLiteral(" (") + d.quote("Pattern") +
                   QStringLiteral(", ") + d.quote("Label") + QStringLiteral(", ") + d.quote("Kind") +
                   QStringLiteral(") VALUES (:pattern, :label, :kind)"),
               {{QStringLiteral(":pattern"), pattern},
                {QStringLiteral(":label"), tag.label},
                {QStringLiteral(":kind"), tag.kind}});
}

// Trims as put() does, so a pattern removes the row that put() stored for it, whatever surrounding
// spaces it was typed with.
bool TagStore::remove(const QString& pattern)
{
    const SqlDialect& d = *m_dialect;
    return run(QStringLiteral("DELETE FROM ") + d.quote(kTable) + QStringLiteral(" WHERE ") + d.quote("Pattern") +
                   QStringLiteral(" = :pattern"),
               {{QStringLiteral(":pattern"), pattern.trimmed()}});
}

// Closing first lets the same record set be reopened, as the tag window's reload does. ID is
// selected with the three columns, and setUpdateTable points the record set's writes at kTable, so
// grid edits post back to the tag table.
bool TagStore::openForEditing(RecordSet& rows) const
{
    const SqlDialect& d = *m_dialect;
    rows.close();
    rows.setSql(QStringLiteral("SELECT ") + d.quote("ID") + QStringLiteral(", ") + d.quote("Pattern") +
                QStringLiteral(", ") + d.quote("Label") + QStringLiteral(", ") + d.quote("Kind") +
                QStringLiteral(" FROM ") + d.quote(kTable) + QStringLiteral(" ORDER BY ") + d.quote("ID"));
    rows.setUpdateTable(kTable);
    return rows.open();
}

}  // namespace tags

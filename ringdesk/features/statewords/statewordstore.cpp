// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statewords/statewordstore.h"

#include "ringdesk/core/recordset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace statewords {

// Only the connection name is kept, and the database is looked up again on every call. The dialect
// is held by pointer, so it must outlive the store.
StateWordStore::StateWordStore(QString connectionName, const SqlDialect& dialect)
    : m_connection(std::move(connectionName)), m_dialect(&dialect)
{
}

QStringList StateWordStore::sections() const
{
    const SqlDialect& d = *m_dialect;
    // The false argument means the lookup does not open the connection, so it must already be
    // open.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    QStringList list;
    // A failed query returns an empty list, just like a table with no rows, and it leaves m_error
    // unchanged.
    if (!q.exec(QStringLiteral("SELECT DISTINCT ") + d.quote("Section") + QStringLiteral(" FROM ") +
                d.quote("State")))
        return list;
    while (q.next())
        list << q.value(0).toString();
    return list;
}

bool StateWordStore::openSection(RecordSet& rows, const QString& section) const
{
    const SqlDialect& d = *m_dialect;
    QStringList lines{QStringLiteral("SELECT * FROM ") + d.quote("State")};
    // Clearing first keeps a :section bound by an earlier call out of an unfiltered query.
    rows.clearBindings();
    if (!section.isEmpty()) {
        lines << QStringLiteral("WHERE ") + d.quote("Section") + QStringLiteral(" = :section");
        rows.bindValue(QStringLiteral(":section"), section);
    }
    lines << QStringLiteral("ORDER BY ") + d.quote("ID");
    rows.setSql(lines);
    return rows.open();
}

bool StateWordStore::deleteRow(const QVariant& id)
{
    const SqlDialect& d = *m_dialect;
    // Clearing here makes lastError describe this call only.
    m_error.clear();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM ") + d.quote("State") + QStringLiteral(" WHERE ") + d.quote("ID") +
              QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec())
        return true;
    m_error = q.lastError().text();
    return false;
}

}  // namespace statewords

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/sqltable.h"

#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace sheets {

// Date and date-time types, or a name in knownDateTimeFields (case-insensitive), make DateTime.
// That check runs first, so a CDate column stored as text is still DateTime. Strings and bytes
// make Text, and anything else makes Other.
Field fieldOfColumn(const QSqlField& f)
{
    Field out;
    out.name = f.name();
    const int type = f.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate ||
        knownDateTimeFields().contains(f.name(), Qt::CaseInsensitive))
        out.kind = FieldKind::DateTime;
    else if (type == QMetaType::QString || type == QMetaType::QByteArray)
        out.kind = FieldKind::Text;
    else
        out.kind = FieldKind::Other;
    // Neither engine gives text columns a size worth a column width (SQLite none, the server 255).
    out.size = 0;
    return out;
}

const QStringList& knownDateTimeFields()
{
    // Built once on first call and shared by reference afterwards.
    static const QStringList names{QStringLiteral("CDate"), QStringLiteral("CTime")};
    return names;
}

namespace {

void bindCondition(QSqlQuery& q, const PagedQuery& query)
{
    for (const auto& [name, value] : query.condition().values)
        q.bindValue(name, value);
}

}  // namespace

// "WHERE 1 = 0" returns no rows but still gives the record's columns. If the probe fails, fields
// stay empty and count stays -1. A failed count query also leaves -1, with no error set.
QueryTableReader::QueryTableReader(PagedQuery& query) : m_query(query)
{
    // The fields and the count without reading the records yet.
    QSqlDatabase db = QSqlDatabase::database(m_query.connectionName(), false);
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT * FROM ") + m_query.dialect().quote(m_query.source()) +
                    QStringLiteral(" WHERE 1 = 0"))) {
        m_error = probe.lastError().text();
        return;
    }
    const QSqlRecord record = probe.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << fieldOfColumn(record.field(i));
    QSqlQuery count(db);
    if (count.prepare(m_query.countText())) {
        bindCondition(count, m_query);
        if (count.exec() && count.next())
            m_count = count.value(0).toLongLong();
    }
}

// A query executed and not yet read is reused. Any next() clears m_fresh, so the following rewind
// runs the query again, because a forward-only result cannot be revisited. A previous error forces
// a fresh execution.
bool QueryTableReader::rewind()
{
    if (m_fresh && m_sql && m_error.isEmpty())
        return true;  // executed and not read from yet
    m_error.clear();
    m_sql = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_query.connectionName(), false));
    m_sql->setForwardOnly(true);
    if (!m_sql->prepare(m_query.selectText())) {
        m_error = m_sql->lastError().text();
        return false;
    }
    bindCondition(*m_sql, m_query);
    if (!m_sql->exec()) {
        m_error = m_sql->lastError().text() + QStringLiteral("\n") + m_query.selectText();
        return false;
    }
    m_fresh = true;
    return true;
}

// Returns false when rewind() has not run or left an error. Values are read by position into the
// order of the probe's fields.
bool QueryTableReader::next(QVector<QVariant>& values)
{
    m_fresh = false;
    if (!m_sql || !m_error.isEmpty() || !m_sql->next())
        return false;
    values.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        values[i] = m_sql->value(i);
    return true;
}

}  // namespace sheets

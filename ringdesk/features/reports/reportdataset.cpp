// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/reportdataset.h"

#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

TableDataSet::TableDataSet(QStringList fields, QList<QStringList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

bool TableDataSet::text(int row, const QString& field, QString& value)
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) {
            value = row >= 0 && row < m_rows.size() ? m_rows[row].value(i) : QString();
            return true;
        }
    }
    return false;
}

int PagedQueryDataSet::rowCount()
{
    return m_query.isOpen() ? m_query.count() : 0;
}

QStringList PagedQueryDataSet::fieldNames()
{
    return m_query.fieldNames();
}

bool PagedQueryDataSet::text(int row, const QString& field, QString& value)
{
    // Every row asks for the same few fields: find each column once (again when the query's
    // fields were read anew).
    const QStringList names = m_query.fieldNames();
    if (names.constData() != m_columnsOf.constData()) {
        m_columns.clear();
        m_columnsOf = names;
    }
    auto column = m_columns.constFind(field);
    if (column == m_columns.cend())
        column = m_columns.insert(field, m_query.fieldIndex(field));
    if (*column < 0)
        return false;
    value.clear();
    if (row >= 0 && row < rowCount()) {
        const QVariant v = this->value(row, *column);
        if (!v.isNull() && v.isValid())
            value = v.typeId() == QMetaType::QDateTime ? SqlDialect::dateText(v.toDateTime()) : v.toString();
    }
    return true;
}

PagedQueryDataSet::PagedQueryDataSet(PagedQuery& query) : m_query(query) {}

PagedQueryDataSet::~PagedQueryDataSet() = default;

void PagedQueryDataSet::readInOrder(bool on)
{
    m_inOrder = on;
    m_cursor.reset();
    m_cursorRow = -1;
    m_cursorValues.clear();
}

bool PagedQueryDataSet::advanceTo(int row)
{
    if (!m_cursor) {
        if (row != 0 || !m_query.isOpen())
            return false;
        // The query's own statement (condition bound, same order), read forward only.
        m_cursor = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_query.connectionName(), false));
        m_cursor->setForwardOnly(true);
        bool ok = m_cursor->prepare(m_query.selectText());
        for (const auto& [name, bound] : m_query.condition().values)
            m_cursor->bindValue(name, bound);
        if (!ok || !m_cursor->exec()) {
            m_inOrder = false;  // the pages will do
            m_cursor.reset();
            return false;
        }
        // Once: the driver builds a whole record for it (on PostgreSQL with every field's table).
        m_cursorValues.resize(m_cursor->record().count());
    }
    // A row a little ahead is reached by reading on; anything else goes to the pages.
    if (row < m_cursorRow || row - m_cursorRow > PagedQuery::kPageSize)
        return false;
    while (m_cursorRow < row) {
        if (!m_cursor->next()) {
            m_cursor.reset();
            m_cursorRow = -1;
            return false;
        }
        ++m_cursorRow;
    }
    for (qsizetype c = 0; c < m_cursorValues.size(); ++c)
        m_cursorValues[c] = m_cursor->value(int(c));
    return true;
}

QVariant PagedQueryDataSet::value(int row, int column)
{
    if (m_inOrder && (row == m_cursorRow || advanceTo(row)) && column < m_cursorValues.size())
        return m_cursorValues[column];
    return m_query.value(row, column);
}

}  // namespace report

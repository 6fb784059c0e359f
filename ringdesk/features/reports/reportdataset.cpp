#include "ringdesk/features/reports/reportdataset.h"

#include "ringdesk/core/pagedquery.h"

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
    if (m_query.fieldIndex(field) < 0)
        return false;
    value = row >= 0 && row < rowCount() ? m_query.text(row, field) : QString();
    return true;
}

}  // namespace report

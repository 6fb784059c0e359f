#include "ringdesk/features/reports/reportdataset.h"

#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"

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
        const QVariant v = m_query.value(row, *column);
        if (!v.isNull() && v.isValid())
            value = v.typeId() == QMetaType::QDateTime ? SqlDialect::dateText(v.toDateTime()) : v.toString();
    }
    return true;
}

}  // namespace report

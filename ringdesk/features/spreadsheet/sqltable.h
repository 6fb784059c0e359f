// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>
#include <memory>

class PagedQuery;
class SqlDialect;

// The database side of export: a window's result read once more. Values are always bound.
namespace sheets {

// Columns that hold date-times even where the engine stores them as text.
const QStringList& knownDateTimeFields();
// A column of a query's record as export and import see it.
Field fieldOfColumn(const QSqlField& column);

// The records of a paged result, in its order and with its condition, read forward only.
class QueryTableReader : public TableReader {
public:
    explicit QueryTableReader(PagedQuery& query);
    QVector<Field> fields() const override { return m_fields; }
    qint64 count() const override { return m_count; }
    bool rewind() override;
    bool next(QVector<QVariant>& values) override;
    QString error() const override { return m_error; }

private:
    PagedQuery& m_query;
    std::unique_ptr<QSqlQuery> m_sql;
    QVector<Field> m_fields;
    qint64 m_count = -1;
    bool m_fresh = false;
    QString m_error;
};

}  // namespace sheets

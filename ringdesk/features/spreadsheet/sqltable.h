#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <map>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <memory>

class PagedQuery;
class SqlDialect;

// The database side of export and import: a window's result read once more, and a table that takes
// imported records. Column names come from the table itself; values are always bound.
namespace sheets {

// Columns that hold date-times even where the engine stores them as text.
const QStringList& knownDateTimeFields();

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

// Imported records go into one table; its generated key column is never written.
class TableImportTarget : public ImportTarget {
public:
    TableImportTarget(QString connectionName, const SqlDialect& dialect, QString table,
                      QString generatedKey = QStringLiteral("ID"));
    ~TableImportTarget() override;
    // Reads the table's columns; false with error().
    bool open();

    QVector<Field> fields() const override { return m_fields; }
    bool store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField, const QString& key,
               bool* updated) override;
    bool commit() override;
    QString error() const override { return m_error; }

private:
    QSqlQuery& prepared(const QString& text);
    bool fail(const QSqlQuery& q);
    QString placeholder(const QString& field, const QString& name) const;

    QString m_connection;
    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    QString m_table;
    QString m_key;
    QVector<Field> m_fields;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    bool m_inTransaction = false;
    QString m_error;
};

}  // namespace sheets

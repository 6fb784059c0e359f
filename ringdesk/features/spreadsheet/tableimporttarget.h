// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <map>
#include <memory>

class SqlDialect;

// Imported records go into one table; its generated key column is never written. Column names come
// from the table itself; values are always bound. A batch of records is written with multi-row
// statements prepared once and reused, and its keys are looked up together; on PostgreSQL its new
// rows and its updates travel by COPY.
namespace sheets {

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
    bool storeAll(const QVector<ImportRecord>& records, const QString& keyField, qint64* added,
                  qint64* updated) override;

private:
    // A record's values by field position; an invalid value is one the record does not give.
    using Row = QVector<QVariant>;

    bool beginTransaction();
    QSqlQuery& prepared(const QString& text);
    bool fail(const QSqlQuery& q);
    int fieldIndex(const QString& name) const;
    QString placeholder(int field, const QString& name) const;
    Row rowOf(const QVector<QPair<QString, QVariant>>& values) const;
    // The stored records whose key column equals each key: key -> lowest generated key.
    bool lookUp(int keyField, const QStringList& keys, QHash<QString, QVariant>* ids);
    // PostgreSQL, a text key: the same through a scratch table of the keys filled by COPY.
    bool copyLookUp(int keyField, const QStringList& keys, QHash<QString, QVariant>* ids);
    bool insertRows(const QVector<Row>& rows, const QVector<int>& columns);
    bool copyRows(const QVector<Row>& rows, const QVector<int>& columns);
    // Sends rows in COPY's text form into the columns of a table (names quoted); a refusal rolls back.
    bool copyInto(const QString& table, const QStringList& columns, const QByteArray& rows);
    static bool directlyBindable(const QVector<Row>& rows, const QVector<int>& columns);
    // Rolls back after a write that set m_error; false.
    bool abandon();
    bool updateRows(const QVector<QPair<QVariant, Row>>& rows, const QVector<int>& columns);
    // PostgreSQL: the updates through a scratch table filled by COPY; rows that would not change stay unwritten.
    bool copyUpdates(const QVector<QPair<QVariant, Row>>& rows, const QVector<int>& columns);

    QString m_connection;
    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    QString m_table;
    QString m_key;
    QVector<Field> m_fields;
    QHash<QString, int> m_fieldByName;  // as the records name them
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    bool m_copy = false;  // new rows go in through COPY (PostgreSQL)
    bool m_direct = false;  // new rows go in through one statement bound straight (SQLite)
    bool m_inTransaction = false;
    QString m_error;
};

}  // namespace sheets

#include "ringdesk/features/spreadsheet/sqltable.h"

#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace sheets {

namespace {

Field fieldOf(const QSqlField& f)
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

}  // namespace

const QStringList& knownDateTimeFields()
{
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
        m_fields << fieldOf(record.field(i));
    QSqlQuery count(db);
    if (count.prepare(m_query.countText())) {
        bindCondition(count, m_query);
        if (count.exec() && count.next())
            m_count = count.value(0).toLongLong();
    }
}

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

TableImportTarget::TableImportTarget(QString connectionName, const SqlDialect& dialect, QString table,
                                     QString generatedKey)
    : m_connection(std::move(connectionName)), m_db(QSqlDatabase::database(m_connection, false)),
      m_dialect(dialect), m_table(std::move(table)), m_key(std::move(generatedKey))
{
}

TableImportTarget::~TableImportTarget()
{
    m_statements.clear();
    if (m_inTransaction)
        m_db.rollback();
}

bool TableImportTarget::open()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + m_dialect.quote(m_table) + QStringLiteral(" WHERE 1 = 0")))
        return fail(q);
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(m_key, Qt::CaseInsensitive) != 0)
            m_fields << fieldOf(record.field(i));
    return true;
}

bool TableImportTarget::fail(const QSqlQuery& q)
{
    m_error = q.lastError().text();
    if (m_inTransaction) {
        m_db.rollback();
        m_inTransaction = false;
    }
    return false;
}

QSqlQuery& TableImportTarget::prepared(const QString& text)
{
    auto& q = m_statements[text];
    if (!q) {
        q = std::make_unique<QSqlQuery>(m_db);
        q->prepare(text);
    }
    return *q;
}

QString TableImportTarget::placeholder(const QString& field, const QString& name) const
{
    for (const Field& f : m_fields)
        if (f.name == field && f.kind == FieldKind::DateTime)
            return m_dialect.dateParam(name);
    return name;
}

bool TableImportTarget::store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField,
                              const QString& key, bool* updated)
{
    *updated = false;
    if (!m_inTransaction) {
        if (!m_db.transaction()) {
            m_error = m_db.lastError().text();
            return false;
        }
        m_inTransaction = true;
    }
    // Only the table's own column names reach the statement text.
    QVector<QPair<QString, QVariant>> known;
    for (const auto& [name, value] : values)
        for (const Field& f : m_fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                known.append({f.name, f.kind == FieldKind::DateTime && value.isValid() && !value.isNull()
                                          ? QVariant(SqlDialect::dateText(value.toDateTime()))
                                          : value});
    QVariant id;
    if (!keyField.isEmpty() && !key.isEmpty()) {
        QString column;
        for (const Field& f : m_fields)
            if (f.name.compare(keyField, Qt::CaseInsensitive) == 0)
                column = f.name;
        if (!column.isEmpty()) {
            QSqlQuery& find = prepared(m_dialect.firstRows(
                QStringLiteral("SELECT ") + m_dialect.quote(m_key) + QStringLiteral(" FROM ") +
                    m_dialect.quote(m_table) + QStringLiteral(" WHERE ") + m_dialect.quote(column) +
                    QStringLiteral(" = :key ORDER BY ") + m_dialect.quote(m_key),
                1));
            find.bindValue(QStringLiteral(":key"), key);
            if (!find.exec())
                return fail(find);
            if (find.next())
                id = find.value(0);
            find.finish();
        }
    }
    if (id.isValid()) {
        if (known.isEmpty()) {
            *updated = true;
            return true;
        }
        QStringList sets;
        for (int i = 0; i < known.size(); ++i)
            sets << m_dialect.quote(known[i].first) + QStringLiteral(" = ") +
                        placeholder(known[i].first, QStringLiteral(":v%1").arg(i));
        QSqlQuery& q = prepared(QStringLiteral("UPDATE ") + m_dialect.quote(m_table) + QStringLiteral(" SET ") +
                                sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + m_dialect.quote(m_key) +
                                QStringLiteral(" = :id"));
        for (int i = 0; i < known.size(); ++i)
            q.bindValue(QStringLiteral(":v%1").arg(i), known[i].second);
        q.bindValue(QStringLiteral(":id"), id);
        if (!q.exec())
            return fail(q);
        *updated = true;
        return true;
    }
    QStringList columns, params;
    for (int i = 0; i < known.size(); ++i) {
        columns << m_dialect.quote(known[i].first);
        params << placeholder(known[i].first, QStringLiteral(":v%1").arg(i));
    }
    const QString text = known.isEmpty()
                             ? QStringLiteral("INSERT INTO ") + m_dialect.quote(m_table) + QStringLiteral(" DEFAULT VALUES")
                             : QStringLiteral("INSERT INTO ") + m_dialect.quote(m_table) + QStringLiteral(" (") +
                                   columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                   params.join(QStringLiteral(", ")) + u')';
    QSqlQuery& q = prepared(text);
    for (int i = 0; i < known.size(); ++i)
        q.bindValue(QStringLiteral(":v%1").arg(i), known[i].second);
    if (!q.exec())
        return fail(q);
    return true;
}

bool TableImportTarget::commit()
{
    if (!m_inTransaction)
        return true;
    m_inTransaction = false;
    if (!m_db.commit()) {
        m_error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/tableimporttarget.h"

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/spreadsheet/pgcopy.h"
#include "ringdesk/features/spreadsheet/sqliterows.h"
#include "ringdesk/features/spreadsheet/sqltable.h"

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace sheets {

namespace {

// Rows per INSERT or UPDATE and keys per look-up: few statements and round trips, below either
// engine's limit of bound values (SQLite's is 32,766) even for a wide table. Larger statements cost
// more to prepare than they save: SQLite's parse grows faster than their size.
constexpr int kRowsPerInsert = 250;
constexpr int kKeysPerLookUp = 500;
constexpr int kValuesPerStatement = 30000;

int rowsPerStatement(qsizetype valuesPerRow)
{
    return int(std::clamp<qsizetype>(kValuesPerStatement / std::max<qsizetype>(valuesPerRow, 1), 1, kRowsPerInsert));
}

QString repeated(const QString& item, int n)
{
    QStringList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items << item;
    return items.join(QStringLiteral(", "));
}

}  // namespace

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
        if (record.fieldName(i).compare(m_key, Qt::CaseInsensitive) != 0) {
            m_fieldByName.insert(record.fieldName(i), int(m_fields.size()));
            m_fields << fieldOfColumn(record.field(i));
        }
    m_copy = m_dialect.engine() == SqlEngine::Postgres && PgCopy::usable(m_db);
    m_direct = m_dialect.engine() == SqlEngine::Sqlite && SqliteRows::usable(m_db);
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

bool TableImportTarget::beginTransaction()
{
    if (m_inTransaction)
        return true;
    if (!m_db.transaction()) {
        m_error = m_db.lastError().text();
        return false;
    }
    m_inTransaction = true;
    return true;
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

int TableImportTarget::fieldIndex(const QString& name) const
{
    const auto it = m_fieldByName.constFind(name);
    if (it != m_fieldByName.constEnd())
        return *it;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TableImportTarget::placeholder(int field, const QString& name) const
{
    return m_fields[field].kind == FieldKind::DateTime ? m_dialect.dateParam(name) : name;
}

TableImportTarget::Row TableImportTarget::rowOf(const QVector<QPair<QString, QVariant>>& values) const
{
    // Only the table's own column names ever reach a statement's text.
    Row row(m_fields.size());
    for (const auto& [name, value] : values) {
        const int i = fieldIndex(name);
        if (i < 0)
            continue;
        row[i] = m_fields[i].kind == FieldKind::DateTime && value.isValid() && !value.isNull()
                     ? QVariant(SqlDialect::dateText(value.toDateTime()))
                     : value;
    }
    return row;
}

bool TableImportTarget::store(const QVector<QPair<QString, QVariant>>& values, const QString& keyField,
                              const QString& key, bool* updated)
{
    *updated = false;
    if (!beginTransaction())
        return false;
    const Row row = rowOf(values);
    QVector<int> given;
    for (int i = 0; i < row.size(); ++i)
        if (row[i].isValid())
            given << i;
    const int keyIndex = keyField.isEmpty() || key.isEmpty() ? -1 : fieldIndex(keyField);
    if (keyIndex >= 0) {
        QHash<QString, QVariant> ids;
        if (!lookUp(keyIndex, {key}, &ids))
            return false;
        if (ids.contains(key)) {
            *updated = true;
            return updateRows({{ids.value(key), row}}, given);
        }
    }
    if (given.isEmpty()) {
        QSqlQuery& q = prepared(QStringLiteral("INSERT INTO ") + m_dialect.quote(m_table) +
                                QStringLiteral(" DEFAULT VALUES"));
        return q.exec() || fail(q);
    }
    return insertRows({row}, given);
}

bool TableImportTarget::lookUp(int keyField, const QStringList& keys, QHash<QString, QVariant>* ids)
{
    // The lowest generated key per name, as the one-record look-up ordered by that key would find it.
    if (m_copy && keys.size() > 1 && m_fields[keyField].kind == FieldKind::Text)
        return copyLookUp(keyField, keys, ids);
    const QString column = m_dialect.quote(m_fields[keyField].name);
    const int chunk = keys.size() == 1 ? 1 : kKeysPerLookUp;
    QSqlQuery& q = prepared(QStringLiteral("SELECT ") + column + QStringLiteral(", MIN(") + m_dialect.quote(m_key) +
                            QStringLiteral(") FROM ") + m_dialect.quote(m_table) + QStringLiteral(" WHERE ") +
                            column + QStringLiteral(" IN (") + repeated(QStringLiteral("?"), chunk) +
                            QStringLiteral(") GROUP BY ") + column);
    for (qsizetype start = 0; start < keys.size(); start += chunk) {
        // A short last chunk repeats its first key, so that one statement serves every chunk.
        for (int i = 0; i < chunk; ++i)
            q.bindValue(i, keys[start + i < keys.size() ? start + i : start]);
        if (!q.exec())
            return fail(q);
        while (q.next())
            ids->insert(q.value(0).toString(), q.value(1));
        q.finish();
    }
    return true;
}

bool TableImportTarget::copyLookUp(int keyField, const QStringList& keys, QHash<QString, QVariant>* ids)
{
    // A list of bound keys is planned from the table's statistics, which a large import has just made
    // stale: each list of a few hundred keys then scans the whole table. A join of the batch's keys,
    // sent by COPY, is one statement whatever the planner knows.
    const QString table = m_dialect.quote(m_table);
    const QString column = m_dialect.quote(m_fields[keyField].name);
    const QString scratch = m_dialect.quote(QStringLiteral("import_keys"));
    const QString key = m_dialect.quote(QStringLiteral("Key"));
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("CREATE TEMPORARY TABLE ") + scratch + QStringLiteral(" (") + key +
                QStringLiteral(" text) ON COMMIT DROP")))
        return fail(q);
    QByteArray data;
    data.reserve(keys.size() * 16);
    for (const QString& k : keys) {
        PgCopy::appendValue(k, data);
        data += '\n';
    }
    if (!copyInto(scratch, {key}, data))
        return false;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT t.") + column + QStringLiteral(", MIN(t.") + m_dialect.quote(m_key) +
                QStringLiteral(") FROM ") + table + QStringLiteral(" AS t JOIN ") + scratch + QStringLiteral(" AS k ON t.") +
                column + QStringLiteral(" = k.") + key + QStringLiteral(" GROUP BY t.") + column))
        return fail(q);
    while (q.next())
        ids->insert(q.value(0).toString(), q.value(1));
    return true;
}

bool TableImportTarget::copyRows(const QVector<Row>& rows, const QVector<int>& columns)
{
    QStringList names;
    for (int c : columns)
        names << m_dialect.quote(m_fields[c].name);
    QByteArray data;
    data.reserve(rows.size() * columns.size() * 16);
    for (const Row& row : rows) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                data += '\t';
            PgCopy::appendValue(row[columns[i]], data);
        }
        data += '\n';
    }
    return copyInto(m_dialect.quote(m_table), names, data);
}

bool TableImportTarget::copyInto(const QString& table, const QStringList& columns, const QByteArray& rows)
{
    const QString statement = QStringLiteral("COPY ") + table + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN");
    return PgCopy::copy(m_db, statement, rows, &m_error) || abandon();
}

bool TableImportTarget::abandon()
{
    // The rollback must not replace the reason.
    const QString why = m_error;
    if (m_inTransaction) {
        m_db.rollback();
        m_inTransaction = false;
    }
    m_error = why;
    return false;
}

bool TableImportTarget::directlyBindable(const QVector<Row>& rows, const QVector<int>& columns)
{
    for (const Row& row : rows)
        for (int c : columns)
            if (!SqliteRows::bindable(row[c]))
                return false;
    return true;
}

bool TableImportTarget::insertRows(const QVector<Row>& rows, const QVector<int>& columns)
{
    // One row alone gains nothing from a stream.
    if (m_copy && rows.size() > 1)
        return copyRows(rows, columns);
    QStringList names, marks;
    for (int c : columns) {
        names << m_dialect.quote(m_fields[c].name);
        marks << placeholder(c, QStringLiteral("?"));
    }
    const QString head = QStringLiteral("INSERT INTO ") + m_dialect.quote(m_table) + QStringLiteral(" (") +
                         names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    const QString tuple = u'(' + marks.join(QStringLiteral(", ")) + u')';
    const int perStatement = rowsPerStatement(columns.size());
    if (m_direct && rows.size() > 1 && directlyBindable(rows, columns))
        return SqliteRows::insert(m_db, head, tuple, perStatement, rows, columns, &m_error) || abandon();
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int n = int(std::min<qsizetype>(perStatement, rows.size() - start));
        QSqlQuery& q = prepared(head + repeated(tuple, n));
        int p = 0;
        for (qsizetype r = start; r < start + n; ++r)
            for (int c : columns)
                q.bindValue(p++, rows[r][c]);  // an invalid value binds NULL, as a column left out gets
        if (!q.exec())
            return fail(q);
    }
    return true;
}

bool TableImportTarget::updateRows(const QVector<QPair<QVariant, Row>>& rows, const QVector<int>& columns)
{
    if (columns.isEmpty() || rows.isEmpty())
        return true;
    // One row alone gains nothing from a stream.
    if (m_copy && rows.size() > 1)
        return copyUpdates(rows, columns);
    // The server types the values of a VALUES list as text; only text and date-time columns take them.
    bool together = rows.size() > 1;
    for (int c : columns)
        together = together && (m_dialect.engine() == SqlEngine::Sqlite || m_fields[c].kind != FieldKind::Other);
    const QString table = m_dialect.quote(m_table);
    const QString key = m_dialect.quote(m_key);
    // A value the record does not give keeps the stored one.
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = m_dialect.quote(m_fields[columns[i]].name);
        const QString value = together ? QStringLiteral("v.column%1").arg(i + 2) : placeholder(columns[i], QStringLiteral("?"));
        sets << name + QStringLiteral(" = COALESCE(") + value + QStringLiteral(", ") + table + u'.' + name + u')';
    }
    const QString update = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!together) {
        QSqlQuery& q = prepared(update + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"));
        for (const auto& [id, row] : rows) {
            int p = 0;
            for (int c : columns)
                q.bindValue(p++, row[c]);
            q.bindValue(p, id);
            if (!q.exec())
                return fail(q);
        }
        return true;
    }
    // Many records per statement, joined by their generated key (each appears once).
    QStringList marks{QStringLiteral("CAST(? AS ") + m_dialect.columnType(SqlDialect::ColumnType::Integer) + u')'};
    for (int c : columns)
        marks << placeholder(c, QStringLiteral("?"));
    const QString tuple = u'(' + marks.join(QStringLiteral(", ")) + u')';
    const int perStatement = rowsPerStatement(columns.size() + 1);
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int n = int(std::min<qsizetype>(perStatement, rows.size() - start));
        QSqlQuery& q = prepared(update + QStringLiteral(" FROM (VALUES ") + repeated(tuple, n) +
                                QStringLiteral(") AS v WHERE ") + table + u'.' + key + QStringLiteral(" = v.column1"));
        int p = 0;
        for (qsizetype r = start; r < start + n; ++r) {
            q.bindValue(p++, rows[r].first);
            for (int c : columns)
                q.bindValue(p++, rows[r].second[c]);
        }
        if (!q.exec())
            return fail(q);
    }
    return true;
}

bool TableImportTarget::copyUpdates(const QVector<QPair<QVariant, Row>>& rows, const QVector<int>& columns)
{
    // The values go by COPY into a scratch table typed like the table's own columns, which one UPDATE
    // then joins by the generated key (each appears once). The scratch table goes with the transaction.
    const QString table = m_dialect.quote(m_table);
    const QString key = m_dialect.quote(m_key);
    const QString scratch = m_dialect.quote(QStringLiteral("import_updates"));
    QStringList names{key}, stored, updated;
    for (int c : columns) {
        const QString name = m_dialect.quote(m_fields[c].name);
        names << name;
        stored << table + u'.' + name;
        // A value the record does not give keeps the stored one.
        updated << QStringLiteral("COALESCE(v.") + name + QStringLiteral(", ") + table + u'.' + name + u')';
    }
    // Text forms compare for every column type, and a value spelled otherwise (1.0 for 1) still writes.
    QStringList sets, storedTexts, updatedTexts;
    for (qsizetype i = 0; i < updated.size(); ++i) {
        sets << names[i + 1] + QStringLiteral(" = ") + updated[i];
        storedTexts << QStringLiteral("CAST(") + stored[i] + QStringLiteral(" AS text)");
        updatedTexts << QStringLiteral("CAST(") + updated[i] + QStringLiteral(" AS text)");
    }
    const QString list = names.join(QStringLiteral(", "));
    QSqlQuery create(m_db);
    if (!create.exec(QStringLiteral("CREATE TEMPORARY TABLE ") + scratch + QStringLiteral(" ON COMMIT DROP AS SELECT ") +
                     list + QStringLiteral(" FROM ") + table + QStringLiteral(" WITH NO DATA")))
        return fail(create);
    QByteArray data;
    data.reserve(rows.size() * (columns.size() + 1) * 16);
    for (const auto& [id, row] : rows) {
        PgCopy::appendValue(id, data);
        for (int c : columns) {
            data += '\t';
            PgCopy::appendValue(row[c], data);
        }
        data += '\n';
    }
    if (!copyInto(scratch, names, data))
        return false;
    // A contact the file gives as it is stays unwritten: a re-import of an export mostly repeats the
    // stored values, and each written row costs a new row version in every index, triggers and notes.
    QSqlQuery update(m_db);
    return update.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM ") + scratch + QStringLiteral(" AS v WHERE ") + table + u'.' + key +
                       QStringLiteral(" = v.") + key + QStringLiteral(" AND (") + storedTexts.join(QStringLiteral(", ")) +
                       QStringLiteral(") IS DISTINCT FROM (") + updatedTexts.join(QStringLiteral(", ")) + u')') ||
           fail(update);
}

bool TableImportTarget::storeAll(const QVector<ImportRecord>& records, const QString& keyField, qint64* added,
                                 qint64* updated)
{
    *added = *updated = 0;
    const int keyIndex = keyField.isEmpty() ? -1 : fieldIndex(keyField);
    QVector<Row> rows;
    rows.reserve(records.size());
    for (const ImportRecord& r : records) {
        rows << rowOf(r.values);
        // A name written with spaces around it is stored so but looked up without them: only the
        // record-by-record path keeps that exact.
        if (keyIndex >= 0 && !r.key.isEmpty() && rows.last()[keyIndex].toString() != r.key)
            return ImportTarget::storeAll(records, keyField, added, updated);
    }
    if (!beginTransaction())
        return false;
    QHash<QString, QVariant> ids;
    if (keyIndex >= 0) {
        QStringList keys;
        QSet<QString> seen;
        for (const ImportRecord& r : records)
            if (!r.key.isEmpty() && !seen.contains(r.key)) {
                seen.insert(r.key);
                keys << r.key;
            }
        if (!lookUp(keyIndex, keys, &ids))
            return false;
    }

    // Records with one key become one write: the first adds or updates, the later ones update it.
    QVector<Row> inserts;
    QHash<QString, int> insertOfKey;
    QVector<QPair<QVariant, Row>> updates;
    QHash<QString, int> updateOfId;
    QVector<bool> insertGiven(m_fields.size()), updateGiven(m_fields.size());
    auto mergeInto = [](Row& into, const Row& from, QVector<bool>& given) {
        for (int i = 0; i < from.size(); ++i)
            if (from[i].isValid()) {
                into[i] = from[i];
                given[i] = true;
            }
    };
    for (int i = 0; i < records.size(); ++i) {
        const QString& key = records[i].key;
        const bool keyed = keyIndex >= 0 && !key.isEmpty();
        if (keyed && ids.contains(key)) {
            const QVariant id = ids.value(key);
            const QString idText = id.toString();
            if (!updateOfId.contains(idText)) {
                updateOfId.insert(idText, int(updates.size()));
                updates.append({id, Row(m_fields.size())});
            }
            mergeInto(updates[updateOfId.value(idText)].second, rows[i], updateGiven);
            ++*updated;
        } else if (keyed && insertOfKey.contains(key)) {
            mergeInto(inserts[insertOfKey.value(key)], rows[i], insertGiven);
            ++*updated;
        } else {
            if (keyed)
                insertOfKey.insert(key, int(inserts.size()));
            // A new record's row is taken as it is: it is read no more.
            for (int f = 0; f < rows[i].size(); ++f)
                insertGiven[f] = insertGiven[f] || rows[i][f].isValid();
            inserts.append(std::move(rows[i]));
            ++*added;
        }
    }
    auto positions = [](const QVector<bool>& given) {
        QVector<int> columns;
        for (int i = 0; i < given.size(); ++i)
            if (given[i])
                columns << i;
        return columns;
    };
    const QVector<int> insertColumns = positions(insertGiven);
    bool ok = true;
    if (insertColumns.isEmpty()) {
        QSqlQuery& q = prepared(QStringLiteral("INSERT INTO ") + m_dialect.quote(m_table) +
                                QStringLiteral(" DEFAULT VALUES"));
        for (int i = 0; i < inserts.size() && ok; ++i)
            ok = q.exec() || fail(q);
    } else {
        ok = insertRows(inserts, insertColumns);
    }
    ok = ok && updateRows(updates, positions(updateGiven));
    if (!ok || !commit()) {
        *added = *updated = 0;
        return false;
    }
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

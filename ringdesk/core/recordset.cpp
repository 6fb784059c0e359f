// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/recordset.h"

#include "ringdesk/core/sqldialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

RecordSet::RecordSet(QString connectionName, const SqlDialect& dialect, QObject* parent)
    : QObject(parent), m_connection(std::move(connectionName)), m_dialect(&dialect)
{
}

void RecordSet::setSql(const QStringList& lines)
{
    // Bindings are not touched, so values bound earlier stay bound for the new lines until
    // clearBindings().
    m_lines = lines;
}

QString RecordSet::statementText() const
{
    return m_lines.join(u'\n');
}

// Dates and date-times are turned into text before binding, so both runQuery() and post() send
// them as strings in one fixed form.
QVariant RecordSet::bindable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

void RecordSet::bindValue(const QString& placeholder, const QVariant& value)
{
    // Binding a placeholder again replaces its value in place, so reusing a statement keeps one
    // binding per placeholder, in the order each was first bound.
    for (auto& b : m_bindings) {
        if (b.first == placeholder) {
            b.second = bindable(value);
            return;
        }
    }
    m_bindings.append({placeholder, bindable(value)});
}

bool RecordSet::runQuery(bool wantRows)
{
    // Reset first, so that a failure before exec leaves an error and -1 rather than the previous
    // run's values.
    m_lastError.clear();
    m_rowsAffected = -1;
    // With false as the second argument the connection is not opened here; a closed connection is
    // reported as an error.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        m_lastError = QStringLiteral("no database connection");
        return false;
    }
    QSqlQuery q(db);
    // Forward-only suffices because each row is copied into memory once and never read again
    // through the query.
    q.setForwardOnly(true);
    if (!q.prepare(statementText())) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (const auto& b : m_bindings)
        q.bindValue(b.first, b.second);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    m_rowsAffected = q.numRowsAffected();
    if (wantRows) {
        // Rows are appended; open() has emptied them through close(), and exec() passes false so
        // its rows are never kept.
        m_record = q.record();
        const int n = m_record.count();
        // Each row is copied in record order, so the column numbers in value() match fieldIndex().
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            m_rows.append(std::move(row));
        }
    }
    return true;
}

bool RecordSet::open()
{
    // Closing first means a failed open leaves the set Inactive with no rows; close() has already
    // sent rowsReset if the set was open.
    close();
    if (!runQuery(true)) {
        m_rows.clear();
        m_record.clear();
        return false;
    }
    m_state = State::Browse;
    emit rowsReset();
    // Row 0 becomes current, or -1 for an empty result; afterScroll is sent either way.
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    return true;
}

void RecordSet::moveRowsFirst(const std::function<bool(int row)>& first)
{
    // Only in Browse: while editing, the buffer belongs to m_row, and reordering would move that
    // row.
    if (m_state != State::Browse || m_rows.isEmpty())
        return;
    QVector<QVector<QVariant>> picked, others;
    bool currentPicked = false;
    int currentAt = -1;  // within its group
    // Example: rows A, B, C, D with B and D picked and C current: picked is B, D and others is A,
    // C; C sits at 1 in its group, so it becomes row 2 + 1 = 3.
    for (int row = 0; row < m_rows.size(); ++row) {
        QVector<QVector<QVariant>>& group = first(row) ? picked : others;
        if (row == m_row) {
            currentPicked = &group == &picked;
            currentAt = int(group.size());
        }
        group.append(m_rows[row]);
    }
    // With nothing picked the order is left as it is and no signal is sent.
    if (picked.isEmpty())
        return;
    m_rows = picked + others;
    emit rowsReset();
    // currentAt stays -1 only when there was no current row; row 0 then becomes current.
    setCurrent(currentAt < 0 ? 0 : currentPicked ? currentAt : int(picked.size()) + currentAt);
}

void RecordSet::close()
{
    // The edit buffer is dropped too, so closing during an edit discards it without storing.
    m_rows.clear();
    m_record.clear();
    m_buffer.clear();
    m_changed.clear();
    m_row = -1;
    m_bof = m_eof = true;
    const bool wasOpen = m_state != State::Inactive;
    m_state = State::Inactive;
    if (wasOpen)
        emit rowsReset();
}

bool RecordSet::exec()
{
    // Only runs the statement: rows, current row and state stay as they were, so it can run while
    // the set is open.
    return runQuery(false);
}

void RecordSet::setCurrent(int row)
{
    // Example with 3 rows: row 0 sets bof, row 2 sets eof, row 1 sets neither; with a single row,
    // or with -1, both are set.
    m_row = row;
    m_bof = row <= 0;
    m_eof = row < 0 || row >= int(m_rows.size()) - 1;
    emit afterScroll();
}

bool RecordSet::leaveEditing()
{
    // Moving away from an edited row stores it first, as data-aware windows expect.
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    // A closed set gives false, so moves on it do nothing.
    return m_state == State::Browse;
}

void RecordSet::first()
{
    if (leaveEditing() && !m_rows.isEmpty())
        setCurrent(0);
}

void RecordSet::last()
{
    if (leaveEditing() && !m_rows.isEmpty())
        setCurrent(int(m_rows.size()) - 1);
}

void RecordSet::next()
{
    if (!leaveEditing())
        return;
    // At the last row nothing moves and afterScroll is not sent; only eof is set.
    if (m_row + 1 < int(m_rows.size()))
        setCurrent(m_row + 1);
    else
        m_eof = true;
}

void RecordSet::prior()
{
    if (!leaveEditing())
        return;
    if (m_row > 0)
        setCurrent(m_row - 1);
    else
        m_bof = true;
}

bool RecordSet::moveTo(int row)
{
    // The range is checked after leaveEditing(), so even a move to a missing row stores a pending
    // edit first.
    if (!leaveEditing() || row < 0 || row >= int(m_rows.size()))
        return false;
    setCurrent(row);
    return true;
}

QStringList RecordSet::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_record.count(); ++i)
        names << m_record.fieldName(i);
    return names;
}

// Linear search without regard to case; when two names differ only in case, the first one wins.
int RecordSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_record.count(); ++i)
        if (m_record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RecordSet::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        return {};
    // While inserting, the buffer starts with every value invalid, so a field that has not been
    // set reads as invalid even though it exists.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(i);
    if (m_row < 0 || m_row >= int(m_rows.size()))
        return {};
    return m_rows[m_row][i];
}

QVariant RecordSet::value(int row, int column) const
{
    // Reads only the stored rows, never the edit buffer.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_record.count())
        return {};
    return m_rows[row][column];
}

QString RecordSet::textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateText(value.toDateTime());
    return value.toString();
}

QString RecordSet::fieldText(const QString& name) const
{
    return textOf(fieldByName(name));
}

void RecordSet::setUpdateTable(const QString& table, const QString& keyField)
{
    m_table = table;
    m_keyField = keyField;
}

bool RecordSet::edit()
{
    // Already editing: the buffer and its change marks are kept as they are.
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    // setUpdateTable() must have been called, and a current row must exist (m_row is -1 on an
    // empty set).
    if (m_state != State::Browse || m_row < 0 || m_table.isEmpty()) {
        m_lastError = QStringLiteral("no row to edit");
        return false;
    }
    // The buffer starts as a copy of the row; post() writes only the fields marked in m_changed.
    m_buffer = m_rows[m_row];
    m_changed = QVector<bool>(m_buffer.size(), false);
    m_state = State::Edit;
    emit currentChanged();
    return true;
}

bool RecordSet::append()
{
    // A pending edit is stored first; if that fails, post() has already set lastError and it is
    // left alone.
    if (!leaveEditing() || m_table.isEmpty()) {
        if (m_table.isEmpty())
            m_lastError = QStringLiteral("no table to insert into");
        return false;
    }
    // The buffer gets one invalid value per field; the new row joins m_rows only when post()
    // succeeds.
    m_buffer = QVector<QVariant>(m_record.count());
    m_changed = QVector<bool>(m_buffer.size(), false);
    m_state = State::Insert;
    emit currentChanged();
    return true;
}

bool RecordSet::setFieldValue(const QString& name, const QVariant& value)
{
    const int i = fieldIndex(name);
    if (i < 0 || (m_state != State::Edit && m_state != State::Insert))
        return false;
    m_buffer[i] = value;
    // Setting a value equal to the old one still marks the field, so it is written.
    m_changed[i] = true;
    emit currentChanged();
    return true;
}

bool RecordSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return m_state == State::Browse;
    // Sent before the statement is built, so values set by handlers are written with the row.
    emit beforePost();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const int keyIndex = fieldIndex(m_keyField);
    QSqlQuery q(db);
    QStringList names;
    QVector<int> columns;
    for (int i = 0; i < m_buffer.size(); ++i) {
        // The key is never written: on insert the database assigns it, and on update it identifies
        // the row.
        if (m_changed[i] && i != keyIndex) {
            names << m_dialect->quote(m_record.fieldName(i));
            columns << i;
        }
    }
    QString text;
    if (m_state == State::Edit) {
        // An edit with no changed fields goes back to Browse without touching the database.
        if (columns.isEmpty()) {
            m_state = State::Browse;
            emit currentChanged();
            return true;
        }
        // An update needs the key among the result's fields to address its row.
        if (keyIndex < 0) {
            m_lastError = QStringLiteral("the rows carry no key");
            return false;
        }
        QStringList sets;
        for (int k = 0; k < columns.size(); ++k)
            sets << names[k] + QStringLiteral(" = :v") + QString::number(k);
        text = QStringLiteral("UPDATE ") + m_dialect->quote(m_table) + QStringLiteral(" SET ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + m_dialect->quote(m_keyField) +
               QStringLiteral(" = :key");
    } else {
        QStringList params;
        for (int k = 0; k < columns.size(); ++k)
            params << QStringLiteral(":v") + QString::number(k);
        // An insert with no changed fields stores a row of defaults.
        text =
            QStringLiteral("INSERT INTO ") + m_dialect->quote(m_table) +
            (columns.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                               : QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + u')');
        // The dialect may extend the statement so that it returns the new key, which is read after
        // exec.
        text = m_dialect->insertReturningKey(text, m_keyField);
    }
    if (!q.prepare(text)) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (int k = 0; k < columns.size(); ++k)
        q.bindValue(QStringLiteral(":v") + QString::number(k), bindable(m_buffer[columns[k]]));
    if (m_state == State::Edit)
        q.bindValue(QStringLiteral(":key"), m_rows[m_row][keyIndex]);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (m_state == State::Edit) {
        if (q.numRowsAffected() == 0) {
            // Another desk deleted the row meanwhile: nothing was stored, and the edit stays open.
            m_lastError = QStringLiteral("the row to update no longer exists");
            return false;
        }
        // The stored row takes the whole buffer, including the fields that were not written.
        m_rows[m_row] = m_buffer;
        m_state = State::Browse;
        emit currentChanged();
        return true;
    }
    // When no row comes back, or the rows carry no key field, the new row's key stays invalid in
    // memory.
    if (q.next() && keyIndex >= 0)
        m_buffer[keyIndex] = q.value(0);
    // The new row goes to the end whatever the statement's order, and becomes current after
    // rowsReset.
    m_rows.append(m_buffer);
    m_state = State::Browse;
    emit rowsReset();
    setCurrent(int(m_rows.size()) - 1);
    return true;
}

void RecordSet::cancel()
{
    // Nothing is written; after an append no row was added, so the row that was current before
    // stays current.
    if (m_state == State::Edit || m_state == State::Insert) {
        m_buffer.clear();
        m_changed.clear();
        m_state = State::Browse;
        emit currentChanged();
    }
}

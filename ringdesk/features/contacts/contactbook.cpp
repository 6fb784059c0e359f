// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/contacts/contactbook.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>

namespace contacts {

const QStringList& contactFields()
{
    return contactcolumns::editableFields();
}

bool isTelephoneField(const QString& field)
{
    return contactcolumns::isTelephone(field);
}

QString surnameOf(const QString& name)
{
    // Checked before the byte count, which would otherwise cut "欧阳修" to its first character, since
    // 欧 alone already takes two bytes.
    static const QString ouyang = QStringLiteral("欧阳");
    if (name.startsWith(ouyang))
        return ouyang;
    QStringEncoder gb("GB18030");
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // One character (a surrogate pair stays together).
        const qsizetype len = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString ch = name.mid(i, len);
        // The encoder gives the character's width in GB18030: one byte for ASCII and two for a Han
        // character such as 李. A surrogate pair takes four bytes, and when it comes first it is
        // still kept whole, because out is empty; the loop then stops.
        const qsizetype size = QByteArray(gb.encode(ch)).size();
        if (bytes + size > 2 && !out.isEmpty())
            break;
        out += ch;
        bytes += size;
        if (bytes >= 2)
            break;
        i += len;
    }
    return out;
}

QStringList surnames(const QStringList& names)
{
    QStringList list;
    for (const QString& name : names) {
        const QString s = surnameOf(name);
        // Only a repeat of the surname just before is skipped, so the names 李四, 李五, 张三, 李六 give 李,
        // 张, 李. Sorted input therefore lists each surname once, and an empty name adds nothing.
        if (!s.isEmpty() && (list.isEmpty() || list.last() != s))
            list << s;
    }
    return list;
}

ContactBook::ContactBook(QString connectionName, const SqlDialect& dialect)
    : m_connection(std::move(connectionName)), m_dialect(&dialect), m_rows(m_connection, dialect)
{
    m_rows.setSource(QStringLiteral("Users"));
}

bool ContactBook::runQuery()
{
    // Indexed by the sort state: 0 ascending, 1 descending, 2 unsorted. The book starts at state 2
    // on User, so its first read has no order.
    static const PagedQuery::Order orders[3] = {PagedQuery::Order::Ascending, PagedQuery::Order::Descending,
                                                PagedQuery::Order::None};
    m_rows.setOrder(m_sort.field, orders[m_sort.state]);
    // Re-reading drops any edit or insert in progress without storing it. Afterwards the first row
    // is current, or -1 when nothing matched.
    m_state = State::Browse;
    m_buffer.clear();
    const bool ok = m_rows.open();
    m_current = m_rows.count() > 0 ? 0 : -1;
    m_error = ok ? QString() : m_rows.lastError();
    return ok;
}

bool ContactBook::filterSurname(const QString& surname)
{
    SqlDialect::Condition c;
    // An empty surname leaves the condition empty, which clears the filter rather than matching
    // nothing.
    if (!surname.isEmpty()) {
        // The surname itself matches literally; only the rest of the name is open.
        QString pattern = SqlDialect::containsPattern(surname);
        // The pattern's first character is dropped. The window test expects "A_" to find "A_B" but
        // not "AxB", so every character of the surname stays literal.
        pattern.remove(0, 1);
        c.sql = m_dialect->containsTest(QStringLiteral("User"), QStringLiteral(":surname"));
        c.values.append({QStringLiteral(":surname"), pattern});
    }
    m_rows.setCondition(c);
    return runQuery();
}

bool ContactBook::filterField(const QString& field, const QString& text)
{
    // The column name goes into the statement text, so only a listed field is accepted; the typed
    // text goes in as a bound value. An unknown field returns false and the rows stay as they
    // were.
    if (!contactFields().contains(field))
        return false;
    SqlDialect::Condition c;
    c.sql = m_dialect->containsTest(field, QStringLiteral(":value"));
    c.values.append({QStringLiteral(":value"), userLikePattern(text)});
    m_rows.setCondition(c);
    return runQuery();
}

bool ContactBook::clickTitle(const QString& field)
{
    // CDate may be sorted on though it is not editable. The sort cycle advances for the clicked
    // field before the rows are read in the new order.
    if (!contactFields().contains(field) && field != QLatin1String("CDate"))
        return false;
    m_sort.click(field);
    return runQuery();
}

void ContactBook::setCurrent(int row)
{
    // Asking for the current row or for one outside the rows changes nothing. Moving to another
    // row stores a pending edit or insert first.
    if (row == m_current || row < 0 || row >= m_rows.count())
        return;
    if (m_state != State::Browse)
        post();
    m_current = row;
}

QVariant ContactBook::value(int row, const QString& field)
{
    // Only the current row reads from the buffer, and only while editing or inserting; a field the
    // buffer lacks comes back as an invalid QVariant.
    if (row == m_current && m_state != State::Browse)
        return m_buffer.value(field);
    return m_rows.value(row, field);
}

bool ContactBook::edit()
{
    // Already editing or inserting: returns true without re-reading, so the values typed so far
    // stay in the buffer.
    if (m_state != State::Browse)
        return true;
    if (m_current < 0)
        return false;
    m_buffer.clear();
    for (const QString& f : contactFields())
        m_buffer.insert(f, m_rows.value(m_current, f));
    // Besides the editable fields the buffer holds CDate and ID. ID is the key post() updates by,
    // and the copy in m_read is the baseline settleConflict compares against.
    m_buffer.insert(QStringLiteral("CDate"), m_rows.value(m_current, QStringLiteral("CDate")));
    m_buffer.insert(QStringLiteral("ID"), m_rows.value(m_current, QStringLiteral("ID")));
    m_read = m_buffer;
    m_state = State::Edit;
    return true;
}

void ContactBook::append(const QDateTime& now)
{
    // A pending edit is stored first. The new row's buffer holds only CDate, taken from the given
    // time, and no ID, and the current row index is left alone.
    if (m_state != State::Browse)
        post();
    m_buffer.clear();
    m_buffer.insert(QStringLiteral("CDate"), SqlDialect::dateText(now));
    m_state = State::Insert;
}

bool ContactBook::setField(const QString& field, const QVariant& value)
{
    if (!contactFields().contains(field))
        return false;
    // Writing in Browse starts an edit of the current row, and with no current row nothing is
    // written. In Insert the value goes straight into the new row's buffer.
    if (m_state == State::Browse && !edit())
        return false;
    m_buffer.insert(field, value);
    return true;
}

bool ContactBook::post()
{
    if (m_state == State::Browse)
        return true;
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList names, params;
    const QStringList& fields = contactFields();
    // Each editable field gets the placeholder :f0, :f1 and so on by its position, used both in
    // the statement and when binding.
    for (int i = 0; i < fields.size(); ++i) {
        names << d.quote(fields[i]);
        params << QStringLiteral(":f%1").arg(i);
    }
    QVariant key = m_buffer.value(QStringLiteral("ID"));
    // The conflict is settled before binding, so merged values reach the update. A false result
    // means theirs was taken and the book is already back in Browse, which post() reports as
    // success.
    if (m_state == State::Edit && !settleConflict(key))
        return true;
    QString text;
    if (m_state == State::Edit) {
        QStringList sets;
        for (int i = 0; i < fields.size(); ++i)
            sets << names[i] + QStringLiteral(" = ") + params[i];
        text = QStringLiteral("UPDATE ") + d.quote(QStringLiteral("Users")) + QStringLiteral(" SET ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + d.quote(QStringLiteral("ID")) +
               QStringLiteral(" = :id");
    } else {
        // Only an insert writes CDate, wrapped by the dialect's date parameter, and asks the
        // dialect to return the new ID.
        names << d.quote(QStringLiteral("CDate"));
        params << d.dateParam(QStringLiteral(":cdate"));
        text =
            d.insertReturningKey(QStringLiteral("INSERT INTO ") + d.quote(QStringLiteral("Users")) +
                                     QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + u')',
                                 QStringLiteral("ID"));
    }
    if (!q.prepare(text)) {
        m_error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = m_buffer.value(fields[i]);
        // A null field is bound as a string-typed null so the column receives NULL; any other
        // value is bound as its text.
        q.bindValue(QStringLiteral(":f%1").arg(i),
                    v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v.toString());
    }
    if (m_state == State::Edit)
        q.bindValue(QStringLiteral(":id"), key.toLongLong());
    else
        q.bindValue(QStringLiteral(":cdate"), m_buffer.value(QStringLiteral("CDate")));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    // An update that touched no row means the contact is gone. The book re-reads and keeps the
    // same position, clamped to the rows left: position 3 with 2 rows left becomes 1, and no rows
    // give -1.
    if (m_state == State::Edit && q.numRowsAffected() == 0) {
        // Another desk deleted the contact meanwhile; the edit is dropped, not stored as a new one.
        m_error = QStringLiteral("deleted meanwhile");
        m_state = State::Browse;
        m_buffer.clear();
        const int at = m_current;
        runQuery();
        m_current = qMin(at, m_rows.count() - 1);
        return false;
    }
    // Only an insert reads a returned key. When there is no returned row the key stays as the
    // buffer had it, and if locate() then finds nothing the first row becomes current.
    if (m_state == State::Insert && q.next())
        key = q.value(0);
    const int hint = m_current;
    m_state = State::Browse;
    m_buffer.clear();
    // refresh() keeps the filter and order. The stored row is found again by its key, searched
    // from the old position as a hint.
    m_rows.refresh();
    m_current = m_rows.locate(key, hint);
    if (m_current < 0 && m_rows.count() > 0)
        m_current = 0;
    return true;
}

std::optional<ContactFields> ContactBook::storedRow(const QVariant& key)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QStringList names;
    for (const QString& f : contactFields())
        names << m_dialect->quote(f);
    q.prepare(QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
              m_dialect->quote(QStringLiteral("Users")) + QStringLiteral(" WHERE ") +
              m_dialect->quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":id"), key.toLongLong());
    // A missing row, whether deleted or not read, gives nullopt.
    if (!q.exec() || !q.next())
        return std::nullopt;
    ContactFields row;
    for (int i = 0; i < contactFields().size(); ++i)
        row.insert(contactFields()[i], q.value(i));
    return row;
}

bool ContactBook::settleConflict(const QVariant& key)
{
    // Without a callback, mine is stored over whatever the other desk wrote.
    if (!onConflict)
        return true;
    const std::optional<ContactFields> stored = storedRow(key);
    if (!stored)
        return true;  // deleted meanwhile: the update finds no row and says so
    ContactFields mine;
    for (const QString& f : contactFields())
        mine.insert(f, m_buffer.value(f));
    // The conflict tests expect no question when nobody else wrote or when both desks stored the
    // same value.
    if (!contactChangedElsewhere(m_read, mine, *stored))
        return true;
    switch (onConflict(mine, *stored)) {
    case EditConflictChoice::KeepMine:
        return true;
    case EditConflictChoice::Merge: {
        // The merge weighs the row as read, mine and theirs. The conflict test expects desk B's
        // new name together with desk A's new address.
        const ContactFields merged = mergeContact(m_read, mine, *stored);
        for (auto f = merged.cbegin(); f != merged.cend(); ++f)
            m_buffer.insert(f.key(), f.value());
        return true;
    }
    case EditConflictChoice::TakeTheirs:
        break;
    }
    // Theirs is stored already: drop the edit and show it.
    cancel();
    refreshRows();
    return false;
}

bool ContactBook::refreshRows()
{
    // While a row is being edited or inserted nothing is read, so typed values are not
    // overwritten; the call returns false.
    if (m_state != State::Browse)
        return false;
    const int hint = m_current;
    const QVariant key = m_current >= 0 ? m_rows.value(m_current, QStringLiteral("ID")) : QVariant();
    const bool ok = m_rows.refresh();
    // The current row is kept by its ID. If it is gone the old position is clamped, so 5 with 3
    // rows left becomes 2, and -1 from before becomes 0 whenever there are rows.
    m_current = key.isValid() ? m_rows.locate(key, hint) : -1;
    if (m_current < 0 && m_rows.count() > 0)
        m_current = qBound(0, hint, m_rows.count() - 1);
    m_error = ok ? QString() : m_rows.lastError();
    return ok;
}

void ContactBook::cancel()
{
    // No database call is made, and the current row stays where it was.
    m_state = State::Browse;
    m_buffer.clear();
    m_read.clear();
}

bool ContactBook::deleteCurrent()
{
    // A new row not yet stored only needs its buffer dropped; nothing is deleted from the table.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // Any edit of the current row is dropped before that row is deleted.
    cancel();
    if (m_current < 0)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM ") + m_dialect->quote(QStringLiteral("Users")) +
              QStringLiteral(" WHERE ") + m_dialect->quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":id"), m_rows.value(m_current, QStringLiteral("ID")).toLongLong());
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    const int at = m_current;
    // The filter and order are kept, and the same position stays current, clamped: deleting the
    // last of 3 rows at position 2 leaves 1, and deleting the only row leaves -1.
    m_rows.refresh();
    m_current = qMin(at, m_rows.count() - 1);
    return true;
}

QStringList ContactBook::distinct(const QString& field) const
{
    QStringList list;
    // Only listed fields reach the statement text; an unknown field or a failed read gives an
    // empty list. The query is forward-only because each value is read once, and a NULL comes back
    // as an empty string.
    if (!contactFields().contains(field))
        return list;
    const QString col = m_dialect->quote(field);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT ") + col + QStringLiteral(" FROM ") +
                m_dialect->quote(QStringLiteral("Users")) + QStringLiteral(" ORDER BY ") + col))
        return list;
    while (q.next())
        list << q.value(0).toString();
    return list;
}

}  // namespace contacts

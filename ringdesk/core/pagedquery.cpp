// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/pagedquery.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Every statement built from whereClause() carries the condition's placeholders, so each one must
// have the same values bound.
void bindAll(QSqlQuery& q, const SqlDialect::Condition& c)
{
    for (const auto& v : c.values)
        q.bindValue(v.first, v.second);
}

}  // namespace

PagedQuery::PagedQuery(QString connectionName, const SqlDialect& dialect)
    : m_connection(std::move(connectionName)), m_dialect(&dialect)
{
}

void PagedQuery::setSource(const QString& source, const QString& keyField)
{
    // Nothing is read here; the new source takes effect at the next open().
    m_source = source;
    m_key = keyField;
}

void PagedQuery::setOrder(const QString& field, Order order)
{
    m_orderField = field;
    m_order = order;
}

QString PagedQuery::whereClause() const
{
    return m_condition.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_condition.sql;
}

QString PagedQuery::orderClause() const
{
    const QString key = m_dialect->quote(m_key);
    // No order, no field, or sorting by the key itself (the match ignores case) needs the key
    // alone. For example, "id" descending with key "ID" gives ORDER BY ID DESC, with the name
    // quoted by the dialect.
    if (m_order == Order::None || m_orderField.isEmpty() ||
        m_orderField.compare(m_key, Qt::CaseInsensitive) == 0) {
        const bool desc = m_order == Order::Descending;
        return QStringLiteral(" ORDER BY ") + key + (desc ? QStringLiteral(" DESC") : QString());
    }
    // The direction applies to both columns, for example ORDER BY Name DESC, ID DESC.
    const QString dir = m_order == Order::Descending ? QStringLiteral(" DESC") : QString();
    // The key after the sort column gives equal values a fixed order, so pages do not overlap.
    return QStringLiteral(" ORDER BY ") + m_dialect->quote(m_orderField) + dir + QStringLiteral(", ") + key +
           dir;
}

QString PagedQuery::selectText() const
{
    return QStringLiteral("SELECT * FROM ") + m_dialect->quote(m_source) + whereClause() + orderClause();
}

QString PagedQuery::countText() const
{
    return QStringLiteral("SELECT COUNT(*) FROM ") + m_dialect->quote(m_source) + whereClause();
}

bool PagedQuery::open()
{
    // Closing first drops the cached pages and the old count; m_fields stays, but page 0 reads it
    // again.
    close();
    m_lastError.clear();
    // Passing false means the connection is not opened here, so a closed connection fails at once.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        m_lastError = QStringLiteral("no database connection");
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(countText())) {
        m_lastError = q.lastError().text();
        return false;
    }
    bindAll(q, m_condition);
    // COUNT always answers one row, so a missing row means the statement failed.
    if (!q.exec() || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    m_count = q.value(0).toInt();
    m_open = true;
    // Column names come with the first page (or an empty one).
    if (!page(0)) {
        // page(0) runs even when the count is 0: with no keys its second statement matches no rows
        // but still yields the column names. On failure the query is left closed.
        m_open = false;
        m_count = 0;
        return false;
    }
    return true;
}

void PagedQuery::close()
{
    m_open = false;
    m_count = 0;
    m_pages.clear();
    m_pageAge.clear();
}

int PagedQuery::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QVector<QVector<QVariant>>* PagedQuery::page(int index)
{
    auto it = m_pages.constFind(index);
    if (it != m_pages.constEnd()) {
        // Moving the index to the end of m_pageAge marks it as the most recently used page.
        m_pageAge.removeOne(index);
        m_pageAge.append(index);
        return &it.value();
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // First the page's keys alone: the engines then skip rows along an index without joining them
    // (the view's contact columns are not asked for), then the page's rows by their keys.
    QSqlQuery keys(db);
    keys.setForwardOnly(true);
    const QString key = m_dialect->quote(m_key);
    // The page index is widened before multiplying so a large index cannot overflow int; page 3
    // reads LIMIT 100 OFFSET 300.
    const QString keyText =
        QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + m_dialect->quote(m_source) +
        whereClause() + orderClause() +
        QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageSize).arg(qint64(index) * kPageSize);
    if (!keys.prepare(keyText)) {
        m_lastError = keys.lastError().text();
        return nullptr;
    }
    bindAll(keys, m_condition);
    if (!keys.exec()) {
        m_lastError = keys.lastError().text();
        return nullptr;
    }
    QVector<qint64> order;
    while (keys.next())
        order.append(keys.value(0).toLongLong());
    QStringList params;
    // There is one placeholder per key, :k0 up to :k99.
    for (int i = 0; i < order.size(); ++i)
        params << QStringLiteral(":k%1").arg(i);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // An empty page uses "1 = 0" because "IN ()" is not valid SQL; the statement still runs and
    // reports its columns.
    const QString text =
        QStringLiteral("SELECT * FROM ") + m_dialect->quote(m_source) + QStringLiteral(" WHERE ") +
        (order.isEmpty() ? QStringLiteral("1 = 0")
                         : key + QStringLiteral(" IN (") + params.join(QStringLiteral(", ")) + u')');
    if (!q.prepare(text)) {
        m_lastError = q.lastError().text();
        return nullptr;
    }
    for (int i = 0; i < order.size(); ++i)
        q.bindValue(params[i], order[i]);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return nullptr;
    }
    // Every open() reads page 0, so the names are refreshed there. Later pages reuse them.
    if (m_fields.isEmpty() || index == 0) {
        const QSqlRecord r = q.record();
        m_fields.clear();
        for (int i = 0; i < r.count(); ++i)
            m_fields << r.fieldName(i);
    }
    const int columns = int(m_fields.size());
    const int keyColumn = fieldIndex(m_key);
    // IN returns rows in no fixed order, so they are indexed by key and then laid out again in the
    // order the first statement gave.
    QHash<qint64, QVector<QVariant>> byKey;
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = q.value(c);
        byKey.insert(row.value(keyColumn).toLongLong(), std::move(row));
    }
    QVector<QVector<QVariant>> rows;
    rows.reserve(order.size());
    for (qint64 k : order) {
        // A row deleted between the two statements leaves an empty row rather than shifting the page.
        rows.append(byKey.value(k, QVector<QVariant>(columns)));
    }
    // When 40 pages are cached, the least recently used one is dropped before the new page goes
    // in. The returned pointer points into m_pages, which later page() calls can change, so
    // value() reads from it at once.
    if (m_pageAge.size() >= kCachedPages)
        m_pages.remove(m_pageAge.takeFirst());
    m_pageAge.append(index);
    return &*m_pages.insert(index, std::move(rows));
}

QVariant PagedQuery::value(int row, int column)
{
    // A closed query, a row outside the count or a negative column gives an invalid QVariant
    // without any database access.
    if (!m_open || row < 0 || row >= m_count || column < 0)
        return {};
    // Row 250, for example, is entry 50 of page 2.
    const auto* rows = page(row / kPageSize);
    const int at = row % kPageSize;
    // A page with fewer rows than the count expected, because rows were deleted after COUNT, or a
    // failed fetch, also gives an invalid value.
    if (!rows || at >= rows->size() || column >= (*rows)[at].size())
        return {};
    return (*rows)[at][column];
}

QVariant PagedQuery::value(int row, const QString& field)
{
    // An unknown field gives index -1, which the overload above turns into an invalid value.
    return value(row, fieldIndex(field));
}

QString PagedQuery::text(int row, const QString& field)
{
    const QVariant v = value(row, field);
    // NULL and missing values both become an empty text. Date-times use the dialect's text form
    // rather than QVariant's.
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateText(v.toDateTime());
    return v.toString();
}

int PagedQuery::locate(const QVariant& key, int hintRow)
{
    if (!m_open || key.isNull())
        return -1;
    const QString keyText = key.toString();
    // Comparing as text lets any key type be checked. The check fetches the hint's page if it is
    // not cached.
    if (hintRow >= 0 && hintRow < m_count && value(hintRow, m_key).toString() == keyText)
        return hintRow;
    // One statement numbers the rows in the result's order and answers the key's position.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // ROW_NUMBER uses the same ORDER BY as the pages, so n matches the row positions there. It
    // counts from 1, so a key in the third row gives n = 3 and returns 2.
    const QString text = QStringLiteral("SELECT n FROM (SELECT ") + m_dialect->quote(m_key) +
                         QStringLiteral(" AS k, ROW_NUMBER() OVER (") + orderClause().trimmed() +
                         QStringLiteral(") AS n FROM ") + m_dialect->quote(m_source) + whereClause() +
                         QStringLiteral(") t WHERE k = :locatekey");
    // A failure here answers -1 and leaves lastError() unchanged.
    if (!q.prepare(text))
        return -1;
    bindAll(q, m_condition);
    // The key is bound as an integer, like the keys the pages read.
    q.bindValue(QStringLiteral(":locatekey"), key.toLongLong());
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt() - 1;
}

QString userLikePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        // A backslash is put before each backslash and underscore, and '%' is left alone: "a_b%"
        // becomes "a\_b%". This assumes the LIKE test uses backslash as its escape character.
        if (c == u'\\' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

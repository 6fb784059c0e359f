// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A result that is never read whole: the number of rows comes from one COUNT statement, and rows are
// fetched a page at a time when somebody asks for them (a grid asks only for what it shows). Sorting
// and filtering happen in the database; the condition's values are bound.
//
// Pages are read with LIMIT/OFFSET over a total order (the sort columns, then the key), so a row
// keeps its position between pages; a bounded number of pages stays cached.
class PagedQuery {
public:
    PagedQuery(QString connectionName, const SqlDialect& dialect);

    const SqlDialect& dialect() const { return *m_dialect; }
    QString connectionName() const { return m_connection; }

    // The table or view, as given (it is quoted here), and its key column.
    void setSource(const QString& source, const QString& keyField = QStringLiteral("ID"));
    QString source() const { return m_source; }
    QString keyField() const { return m_key; }
    // A condition without the word WHERE (empty: every row), with its bound values.
    void setCondition(const SqlDialect::Condition& condition) { m_condition = condition; }
    const SqlDialect::Condition& condition() const { return m_condition; }
    // Sorting by one column: ascending, descending, or none (then the key's order).
    enum class Order { Ascending, Descending, None };
    void setOrder(const QString& field, Order order);

    // Counts the rows and reads the column names; false with lastError() on failure.
    bool open();
    void close();
    bool isOpen() const { return m_open; }
    // Drops cached rows and counts again (after changes in the database).
    bool refresh() { return open(); }

    int count() const { return m_count; }
    QStringList fieldNames() const { return m_fields; }
    // Without regard to case (the server answers names in lower case); -1 when unknown.
    int fieldIndex(const QString& name) const;
    // A value of row (from 0); fetches the row's page when it is not cached.
    QVariant value(int row, int column);
    QVariant value(int row, const QString& field);
    QString text(int row, const QString& field);

    // The row holding this key, or -1: the hint row first, then one numbering statement.
    int locate(const QVariant& key, int hintRow = -1);

    // The statement texts, for messages.
    QString selectText() const;
    QString countText() const;
    QString lastError() const { return m_lastError; }

    static constexpr int kPageSize = 100;
    static constexpr int kCachedPages = 40;

private:
    QString whereClause() const;
    QString orderClause() const;
    const QVector<QVector<QVariant>>* page(int index);

    QString m_connection;
    const SqlDialect* m_dialect;
    QString m_source;
    QString m_key = QStringLiteral("ID");
    SqlDialect::Condition m_condition;
    QString m_orderField;
    Order m_order = Order::None;
    bool m_open = false;
    int m_count = 0;
    QStringList m_fields;
    QHash<int, QVector<QVector<QVariant>>> m_pages;
    QList<int> m_pageAge;  // least recently used first
    QString m_lastError;
};

// A text typed by the user for a LIKE test: '%' stays the user's wildcard, everything else (also '_'
// and the escape character itself) matches literally.
QString userLikePattern(const QString& text);

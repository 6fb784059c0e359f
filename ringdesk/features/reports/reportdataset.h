// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class PagedQuery;
class QSqlQuery;

// The rows a master data band runs over. Rows are asked for one at a time, as pages are drawn, so a
// data set that reads from the database need not hold the whole result.
namespace report {

class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual int rowCount() = 0;
    virtual QStringList fieldNames() = 0;
    // False when the data set has no such field (names compare without regard to case).
    virtual bool text(int row, const QString& field, QString& value) = 0;
    // While on, rows are asked for from the first to the last (a whole report drawn or written):
    // a data set may read them forward in one pass. Off again when that is over.
    virtual void readInOrder(bool on) { (void)on; }
};

// Rows held in memory: the main window's one contact, tests.
class TableDataSet : public ReportDataSet {
public:
    TableDataSet(QStringList fields, QList<QStringList> rows = {});
    void appendRow(const QStringList& row) { m_rows.append(row); }

    int rowCount() override { return int(m_rows.size()); }
    QStringList fieldNames() override { return m_fields; }
    bool text(int row, const QString& field, QString& value) override;

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
};

// A window's paged result; it keeps only a bounded number of pages of rows in memory.
class PagedQueryDataSet : public ReportDataSet {
public:
    explicit PagedQueryDataSet(PagedQuery& query);

    int rowCount() override;
    QStringList fieldNames() override;
    bool text(int row, const QString& field, QString& value) override;
    // Reads the rows through one forward statement while on, instead of a page at a time.
    void readInOrder(bool on) override;
    ~PagedQueryDataSet() override;

private:
    QVariant value(int row, int column);
    bool advanceTo(int row);

    PagedQuery& m_query;
    QHash<QString, int> m_columns;  // field name as asked -> column, -1 when unknown
    QStringList m_columnsOf;        // the query's field names m_columns was found in
    bool m_inOrder = false;
    std::unique_ptr<QSqlQuery> m_cursor;
    int m_cursorRow = -1;
    QVector<QVariant> m_cursorValues;
};

}  // namespace report

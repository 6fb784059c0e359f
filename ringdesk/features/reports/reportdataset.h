#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PagedQuery;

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
    explicit PagedQueryDataSet(PagedQuery& query) : m_query(query) {}

    int rowCount() override;
    QStringList fieldNames() override;
    bool text(int row, const QString& field, QString& value) override;

private:
    PagedQuery& m_query;
    QHash<QString, int> m_columns;  // field name as asked -> column, -1 when unknown
    QStringList m_columnsOf;        // the query's field names m_columns was found in
};

}  // namespace report

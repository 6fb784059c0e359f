// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <functional>

class QTableView;
class RecordSet;

// A grid's view of a record set: chosen columns with titles, true/false columns as check boxes,
// text columns editable unless read-only (an edit is stored at once).
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 80;
        bool readOnly = false;
        bool boolean = false;
        bool stretch = false;  // takes a share of the spare width
    };

    RecordSetModel(RecordSet& records, QVector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const Column& column(int c) const { return m_columns[c]; }
    RecordSet& records() { return m_records; }

    // Keeps the view's current row and the record set's cursor together, and sets column widths.
    void attach(QTableView* view);

    // What the window adds to a cell beyond the stored value (a mark, a colour, a tip): an invalid
    // answer leaves the cell as stored. Call refreshAll() when its answers change.
    std::function<QVariant(int row, const QString& field, int role)> overlay;
    void refreshAll();

private:
    QVariant valueAt(int row, const QString& field) const;

    RecordSet& m_records;
    QVector<Column> m_columns;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/pagedquery.h"

#include <QAbstractTableModel>
#include <functional>

// A grid's view of a PagedQuery: chosen columns with titles; the view asks only for the rows it
// shows. An optional overlay supplies the values of a row that is being edited, and an optional
// writer makes cells editable. A record being inserted gets a row of its own after the query's rows.
class PagedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 80;
    };
    // (row, field) -> value to show instead of the stored one, or an invalid QVariant.
    using Overlay = std::function<QVariant(int row, const QString& field)>;
    // (row, field, value) -> stored.
    using Writer = std::function<bool(int row, const QString& field, const QVariant& value)>;

    PagedQueryModel(PagedQuery& query, QVector<Column> columns, QObject* parent = nullptr);

    void setOverlay(Overlay overlay) { m_overlay = std::move(overlay); }
    void setWriter(Writer writer) { m_writer = std::move(writer); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const Column& column(int c) const { return m_columns[c]; }
    const QVector<Column>& columns() const { return m_columns; }
    PagedQuery& query() { return m_query; }

    // The query was opened again: the rows are new.
    void reset();
    // One row's values changed.
    void rowChanged(int row);
    // Shows (or drops) the row of a record being inserted; its values come from the overlay.
    void setInsertRow(bool shown);
    // That row's number, or -1 while there is none.
    int insertRow() const { return m_insertRow ? m_query.count() : -1; }

private:
    PagedQuery& m_query;
    QVector<Column> m_columns;
    Overlay m_overlay;
    Writer m_writer;
    bool m_insertRow = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/pagedquerymodel.h"

#include <QDateTime>

PagedQueryModel::PagedQueryModel(PagedQuery& query, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns))
{
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const
{
    // Only the top level has rows; the insert row is one extra row after the query's rows, so with
    // 20 query rows it is row 20, the same number insertRow() reports.
    return parent.isValid() ? 0 : m_query.count() + (m_insertRow ? 1 : 0);
}

int PagedQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const
{
    // Only the display and edit roles carry values; any other role gets an invalid QVariant, so
    // views fall back to their defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString& field = m_columns[index.column()].field;
    QVariant v;
    // The overlay answers first, and an invalid answer falls back to the stored value; this is how
    // the insert row, which lies past the query's count, and a row being edited show values not
    // yet stored.
    if (m_overlay)
        v = m_overlay(index.row(), field);
    if (!v.isValid())
        v = m_query.value(index.row(), field);
    // Null values show as an empty string, and date-times as the dialect's text, the same form
    // that values are bound in.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return SqlDialect::dateText(v.toDateTime());
    return v;
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    return {};
}

bool PagedQueryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Translated titles arrive with the edit role, as views' models take them.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= m_columns.size())
        return false;
    m_columns[section].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags PagedQueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells become editable only once a writer is set.
    if (m_writer && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool PagedQueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_writer || !index.isValid() || role != Qt::EditRole)
        return false;
    // The writer decides whether the value is stored; when it refuses, no signal is sent and the
    // view keeps its editor value.
    if (!m_writer(index.row(), m_columns[index.column()].field, value))
        return false;
    // The whole row is reported, so every column shows whatever the overlay and the query now
    // answer for that record.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void PagedQueryModel::reset()
{
    // Nothing runs between begin and end: the model keeps no rows of its own, so a reset only
    // makes views drop what they hold and ask the query again.
    beginResetModel();
    endResetModel();
}

void PagedQueryModel::setInsertRow(bool shown)
{
    if (shown == m_insertRow)
        return;
    // A reset rather than a row insertion: the query's count may have changed at the same moment.
    beginResetModel();
    m_insertRow = shown;
    endResetModel();
}

void PagedQueryModel::rowChanged(int row)
{
    // Rows outside the current count, including the -1 that insertRow() gives with no insert row,
    // are ignored.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

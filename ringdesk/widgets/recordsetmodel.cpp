// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/widgets/recordsetmodel.h"

#include "ringdesk/core/recordset.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

RecordSetModel::RecordSetModel(RecordSet& records, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_records(records), m_columns(std::move(columns))
{
    // Any reset of the record set's rows resets the whole model, so views read the row count
    // again.
    connect(&records, &RecordSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Only the current row's cells are reported changed; a recNo outside the rows, such as -1,
    // reports nothing.
    connect(&records, &RecordSet::currentChanged, this, [this] {
        const int row = m_records.recNo();
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent gets 0 rows, as a flat table requires; a closed set shows no rows.
    return parent.isValid() || !m_records.isOpen() ? 0 : m_records.recordCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::valueAt(int row, const QString& field) const
{
    // The row being edited shows its edit buffer.
    if (row == m_records.recNo() && m_records.state() == RecordSet::State::Edit)
        return m_records.fieldByName(field);
    return m_records.value(row, m_records.fieldIndex(field));
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Column& c = m_columns[index.column()];
    // The overlay is not asked for EditRole, so an editor starts from the stored text rather than
    // a mark.
    if (overlay && role != Qt::EditRole) {
        const QVariant extra = overlay(index.row(), c.field, role);
        if (extra.isValid())
            return extra;
    }
    const QVariant v = valueAt(index.row(), c.field);
    // Boolean columns answer only CheckStateRole, so they show a check box and no text.
    if (c.boolean) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return RecordSet::textOf(v);
    return {};
}

void RecordSetModel::refreshAll()
{
    // An empty model emits nothing, since index(-1, …) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Translated titles arrive here.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= m_columns.size())
        return false;
    m_columns[section].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Boolean columns are never editable through the model, even when not read-only.
    if (index.isValid() && !m_columns[index.column()].readOnly && !m_columns[index.column()].boolean)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The cursor moves to the edited row first; if it cannot move, the cell is left unchanged.
    if (!m_records.moveTo(index.row()))
        return false;
    // begun records whether this call starts the edit. Only then does it post; a row already in
    // Edit or Insert keeps the value in its buffer for the owner to post.
    const bool begun = m_records.state() == RecordSet::State::Browse;
    if (!m_records.edit() || !m_records.setFieldValue(m_columns[index.column()].field, value.toString()))
        return false;
    // A failed post is cancelled, so the row returns to browsing with its stored values.
    if (begun && !m_records.post()) {
        m_records.cancel();
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

void RecordSetModel::attach(QTableView* view)
{
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are the font's height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setVisible(false);
    for (int c = 0; c < m_columns.size(); ++c)
        view->setColumnWidth(c, m_columns[c].width);
    // Long texts get the spare width; the other columns keep theirs.
    view->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].stretch)
            view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    // This moves the view's current cell to the record set's row and keeps the column. It does
    // nothing when the view is already there, which stops the two handlers below from driving each
    // other.
    const auto follow = [this, view] {
        const int row = m_records.recNo();
        if (row < 0 || row >= rowCount())
            return;
        const QModelIndex current = view->currentIndex();
        if (!current.isValid() || current.row() != row)
            view->setCurrentIndex(index(row, current.isValid() ? current.column() : 0));
    };
    // With the view as receiver, both connections end when the view is destroyed.
    connect(&m_records, &RecordSet::afterScroll, view, follow);
    connect(this, &QAbstractItemModel::modelReset, view, follow);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // This is the other direction: a row the user picks moves the record set. The
                // comparison skips rows that follow already put there.
                if (current.isValid() && current.row() != m_records.recNo())
                    m_records.moveTo(current.row());
            });
}

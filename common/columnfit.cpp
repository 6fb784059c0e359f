#include "common/columnfit.h"

#include <QHeaderView>
#include <QTableView>

ColumnFit::ColumnFit(QTableView* view, int maxWidth) : QObject(view), m_view(view), m_maxWidth(maxWidth)
{
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userResized = true;
    });
}

void ColumnFit::fit()
{
    if (m_fitted || m_userResized || !m_view->model() || m_view->model()->rowCount() == 0)
        return;
    m_fitting = true;
    m_view->resizeColumnsToContents();
    // One very long text must not push the other columns out of sight.
    for (int c = 0; c < m_view->model()->columnCount(); ++c)
        if (m_view->columnWidth(c) > m_maxWidth)
            m_view->setColumnWidth(c, m_maxWidth);
    m_fitting = false;
    m_fitted = true;
}

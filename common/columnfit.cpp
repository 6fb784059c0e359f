// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/columnfit.h"

#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int kSampleRows = 100;

}  // namespace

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
    // The rows in sight and a sample after them tell the widths; reading thousands costs a pause.
    m_view->horizontalHeader()->setResizeContentsPrecision(kSampleRows);
    m_view->resizeColumnsToContents();
    // One very long text must not push the other columns out of sight.
    for (int c = 0; c < m_view->model()->columnCount(); ++c)
        if (m_view->columnWidth(c) > m_maxWidth)
            m_view->setColumnWidth(c, m_maxWidth);
    m_fitting = false;
    m_fitted = true;
}

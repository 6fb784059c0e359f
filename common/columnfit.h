// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QTableView;

// Fits a grid's columns to their contents once, when the first rows arrive, each no wider than a cap;
// after the user has resized a column the grid keeps the widths the user gave it.
class ColumnFit : public QObject {
    Q_OBJECT
public:
    ColumnFit(QTableView* view, int maxWidth);

    // Call after each load; fits only the first time rows are there and the user has resized nothing.
    void fit();
    bool userResized() const { return m_userResized; }

private:
    QTableView* m_view;
    int m_maxWidth;
    bool m_fitting = false;
    bool m_fitted = false;
    bool m_userResized = false;
};

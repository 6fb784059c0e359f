// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A lasting mark in the window's status bar while the database server is out of reach: the
// bar's message panels are rewritten every second and would hide it.
class ConnectionStatus : public QLabel {
    Q_OBJECT
public:
    // Placed in the owner's status bar (a main window's, else the first one among its children).
    explicit ConnectionStatus(QWidget* owner);

    void showLost(const QString& text);
    void showRegained();
};

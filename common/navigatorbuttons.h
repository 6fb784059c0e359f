// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

// A row of record buttons whose tooltips translate as the row's "hints" list, one per button in order.
class NavigatorButtonRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList hints READ hints WRITE setHints)

public:
    explicit NavigatorButtonRow(QWidget* parent = nullptr);

    QStringList hints() const;
    void setHints(const QStringList& hints);
};

// The nine record buttons of a data window (first, prior, next, last, insert, delete, edit, post,
// cancel) in one row, with the theme's icons and the given hints (UTF-8); a click reports its index.
inline constexpr int kNavigatorButtons = 9;
QWidget* makeNavigatorButtons(QWidget* parent, const char* const (&hints)[kNavigatorButtons],
                              QToolButton* (&buttons)[kNavigatorButtons],
                              const std::function<void(int index)>& clicked);

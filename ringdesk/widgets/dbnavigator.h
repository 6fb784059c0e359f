// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;
class RecordSet;

// A record navigator on one record set: first, prior, next, last, edit, post and cancel by default,
// insert and delete when shown. Hints follow the shown buttons in their order.
class DBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList hints READ hints WRITE setHints)
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, ButtonCount };

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSet(RecordSet* records);
    void setShownButtons(const QList<Button>& buttons);
    QStringList hints() const;
    void setHints(const QStringList& hints);
    QToolButton* button(Button b) const { return m_buttons[b]; }

    // Runs a button's action, as a click on it does (also when the button is disabled).
    void click(Button b);

    // Asked before a button's own action; false skips the action (the owner refused or did it).
    std::function<bool(Button)> beforeAction;
    // Deletes the current row (a record set cannot: the owner's store does); without it the delete
    // button does nothing.
    std::function<void()> deleteCurrent;

signals:
    // After a button's action, also when beforeAction skipped it.
    void clicked(DBNavigator::Button b);

private:
    void act(Button b);
    void refresh();

    RecordSet* m_records = nullptr;
    QToolButton* m_buttons[ButtonCount] = {};
    QList<Button> m_shown;
};

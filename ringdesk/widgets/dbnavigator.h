#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;
class RecordSet;

// The call list's navigator: first, prior, next, last, edit, post and cancel on one record set.
class DBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList hints READ hints WRITE setHints)
public:
    enum Button { First, Prior, Next, Last, Edit, Post, Cancel, ButtonCount };

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSet(RecordSet* records);
    QStringList hints() const;
    void setHints(const QStringList& hints);
    QToolButton* button(Button b) const { return m_buttons[b]; }

private:
    void click(Button b);
    void refresh();

    RecordSet* m_records = nullptr;
    QToolButton* m_buttons[ButtonCount] = {};
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/widgets/dbnavigator.h"

#include "ringdesk/core/recordset.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both tables are indexed by Button and must keep the enum's order.
    const QStyle::StandardPixmap icons[ButtonCount] = {
        QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSeekBackward,   QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward,       QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton,   QStyle::SP_DialogCancelButton};
    const char* const texts[ButtonCount] = {"|<", "<", ">", ">|", "+", "−", "✎", "✓", "✗"};
    for (int b = 0; b < ButtonCount; ++b) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icons[b]));
        button->setText(QString::fromUtf8(texts[b]));
        button->setAutoRaise(true);
        // b is captured by value, so each button clicks its own Button.
        connect(button, &QToolButton::clicked, this, [this, b] { click(Button(b)); });
        layout->addWidget(button);
        m_buttons[b] = button;
    }
    // Insert and Delete are left out, so they stay hidden until an owner shows them.
    setShownButtons({First, Prior, Next, Last, Edit, Post, Cancel});
    refresh();
}

void DBNavigator::setDataSet(RecordSet* records)
{
    m_records = records;
    if (records) {
        connect(records, &RecordSet::afterScroll, this, &DBNavigator::refresh);
        connect(records, &RecordSet::rowsReset, this, &DBNavigator::refresh);
        connect(records, &RecordSet::currentChanged, this, &DBNavigator::refresh);
    }
    refresh();
}

void DBNavigator::setShownButtons(const QList<Button>& buttons)
{
    // A button gets its built-in hint when it is first shown: a window's translation only reaches
    // the shown ones, so one never shown carries no untranslated text.
    static const char* const defaultHints[ButtonCount] = {"第一条", "前一条", "后一条", "最后一条", "插入",
                                                           "删除",   "编辑",   "保存",   "取消"};
    // m_shown keeps the caller's order; hints() and setHints() use its positions, not the enum
    // values.
    m_shown = buttons;
    for (int b = 0; b < ButtonCount; ++b) {
        const bool shown = buttons.contains(Button(b));
        m_buttons[b]->setVisible(shown);
        // An existing tip is kept, so a translated hint survives a later change of the shown set.
        if (shown && m_buttons[b]->toolTip().isEmpty())
            m_buttons[b]->setToolTip(QString::fromUtf8(defaultHints[b]));
    }
}

QStringList DBNavigator::hints() const
{
    QStringList list;
    for (Button b : m_shown)
        list << m_buttons[b]->toolTip();
    return list;
}

void DBNavigator::setHints(const QStringList& hints)
{
    // Hints beyond the shown count are ignored, and missing ones leave tips unchanged. With four
    // shown buttons and three hints, the fourth keeps its tip.
    for (int i = 0; i < m_shown.size() && i < hints.size(); ++i)
        m_buttons[m_shown[i]]->setToolTip(hints[i]);
}

void DBNavigator::click(Button b)
{
    // With no record set or a closed one, nothing runs: no action, no refresh, no clicked signal.
    if (!m_records || !m_records->isOpen())
        return;
    if (!beforeAction || beforeAction(b))
        act(b);
    // Refresh runs after either branch, since beforeAction may have moved or edited the records
    // itself.
    refresh();
    emit clicked(b);
}

void DBNavigator::act(Button b)
{
    switch (b) {
    case First:
        m_records->first();
        break;
    case Prior:
        m_records->prior();
        break;
    case Next:
        m_records->next();
        break;
    case Last:
        m_records->last();
        break;
    case Insert:
        m_records->append();
        break;
    case Delete:
        // recNo() below 0 means there is no current row to delete.
        if (deleteCurrent && m_records->recNo() >= 0)
            deleteCurrent();
        break;
    case Edit:
        m_records->edit();
        break;
    case Post:
        m_records->post();
        break;
    case Cancel:
        m_records->cancel();
        break;
    default:
        break;
    }
}

void DBNavigator::refresh()
{
    // "open" also requires rows. Without them, row and last are -1, so the four move buttons stay
    // disabled.
    const bool open = m_records && m_records->isOpen() && !m_records->isEmpty();
    const bool editing = open && (m_records->state() == RecordSet::State::Edit ||
                                  m_records->state() == RecordSet::State::Insert);
    const int row = open ? m_records->recNo() : -1;
    const int last = open ? m_records->recordCount() - 1 : -1;
    // Example: with 3 rows, last = 2. At row 1 all four move buttons are enabled; at row 2, Next
    // and Last are disabled.
    m_buttons[First]->setEnabled(open && row > 0);
    m_buttons[Prior]->setEnabled(open && row > 0);
    m_buttons[Next]->setEnabled(open && row < last);
    m_buttons[Last]->setEnabled(open && row < last);
    // Insert needs only an open set, even an empty one, and is blocked while a row is being edited
    // or inserted.
    m_buttons[Insert]->setEnabled(m_records && m_records->isOpen() && !editing);
    // Editing also enables Delete, which covers a row being inserted into an empty set, where open
    // is false.
    m_buttons[Delete]->setEnabled(open || editing);
    m_buttons[Edit]->setEnabled(open && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}

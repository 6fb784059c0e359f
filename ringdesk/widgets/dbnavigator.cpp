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
    const QStyle::StandardPixmap icons[ButtonCount] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,      QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward,  QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogCancelButton};
    const char* const texts[ButtonCount] = {"|<", "<", ">", ">|", "✎", "✓", "✗"};
    for (int b = 0; b < ButtonCount; ++b) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icons[b]));
        button->setText(QString::fromUtf8(texts[b]));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, b] { click(Button(b)); });
        layout->addWidget(button);
        m_buttons[b] = button;
    }
    setHints({QStringLiteral("第一条"), QStringLiteral("前一条"), QStringLiteral("后一条"),
              QStringLiteral("最后一条"), QStringLiteral("编辑"), QStringLiteral("保存"),
              QStringLiteral("取消")});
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

QStringList DBNavigator::hints() const
{
    QStringList list;
    for (QToolButton* b : m_buttons)
        list << b->toolTip();
    return list;
}

void DBNavigator::setHints(const QStringList& hints)
{
    for (int b = 0; b < ButtonCount && b < hints.size(); ++b)
        m_buttons[b]->setToolTip(hints[b]);
}

void DBNavigator::click(Button b)
{
    if (!m_records || !m_records->isOpen())
        return;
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
    refresh();
}

void DBNavigator::refresh()
{
    const bool open = m_records && m_records->isOpen() && !m_records->isEmpty();
    const bool editing = open && (m_records->state() == RecordSet::State::Edit ||
                                  m_records->state() == RecordSet::State::Insert);
    const int row = open ? m_records->recNo() : -1;
    const int last = open ? m_records->recordCount() - 1 : -1;
    m_buttons[First]->setEnabled(open && row > 0);
    m_buttons[Prior]->setEnabled(open && row > 0);
    m_buttons[Next]->setEnabled(open && row < last);
    m_buttons[Last]->setEnabled(open && row < last);
    m_buttons[Edit]->setEnabled(open && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}

#include "ringdesk/app/statuspanels.h"

#include <QLabel>
#include <QMouseEvent>

StatusPanels::StatusPanels(const QVector<int>& widths, QWidget* parent)
    : QStatusBar(parent), m_shrinkable(widths.size(), false)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (widths[i] >= 0)
            label->setFixedWidth(widths[i]);
        else
            label->setMinimumWidth(0);  // takes the rest of the bar
        // Clicks belong to the bar, which knows the panel under them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        addWidget(label, widths[i] >= 0 ? 0 : 1);
        m_panels.append(label);
    }
}

QString StatusPanels::text(int panel) const
{
    QLabel* label = m_panels.value(panel);
    return label ? label->text() : QString();
}

void StatusPanels::setText(int panel, const QString& text)
{
    if (QLabel* label = m_panels.value(panel))
        label->setText(text);
}

void StatusPanels::setWidth(int panel, int width)
{
    QLabel* label = m_panels.value(panel);
    if (!label)
        return;
    if (m_shrinkable.value(panel))
        label->setMaximumWidth(qMax(0, width));
    else
        label->setFixedWidth(qMax(0, width));
}

void StatusPanels::setShrinkable(int panel)
{
    QLabel* label = m_panels.value(panel);
    if (!label)
        return;
    m_shrinkable[panel] = true;
    label->setMinimumWidth(0);
    // Ignored: neither the text nor a minimum hint asks the bar for room; the stretch gives it the
    // room there is, up to its width.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    removeWidget(label);
    insertWidget(panel, label, 1);
    label->show();
}

int StatusPanels::width(int panel) const
{
    QLabel* label = m_panels.value(panel);
    return label ? label->width() : 0;
}

int StatusPanels::panelAt(int x) const
{
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect r = m_panels[i]->geometry();
        if (x >= r.left() && x <= r.right())
            return i;
        if (x < r.left())
            return i;  // the gap before a panel counts to it
    }
    return -1;
}

void StatusPanels::mouseReleaseEvent(QMouseEvent* event)
{
    emit panelClicked(panelAt(event->position().toPoint().x()));
    QStatusBar::mouseReleaseEvent(event);
}

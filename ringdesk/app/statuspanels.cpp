// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/statuspanels.h"

#include <QLabel>
#include <QMouseEvent>

StatusPanels::StatusPanels(const QVector<int>& widths, QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (widths[i] >= 0)
            label->setFixedWidth(widths[i]);
        else  // takes the rest of the bar; its text never asks the bar for more room
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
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

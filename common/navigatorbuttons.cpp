// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/navigatorbuttons.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

NavigatorButtonRow::NavigatorButtonRow(QWidget* parent) : QWidget(parent)
{
    // A fixed object name, so every row made here carries the same name.
    setObjectName(QStringLiteral("DBNavigator1"));
}

QStringList NavigatorButtonRow::hints() const
{
    QStringList list;
    // Only direct QToolButton children count, in the order they were added. The layout object is
    // skipped, so index b matches the button made at index b.
    for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        list << b->toolTip();
    return list;
}

void NavigatorButtonRow::setHints(const QStringList& hints)
{
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    // Stops at the shorter list: extra hints are ignored, and buttons without a hint keep their
    // tooltip.
    for (int b = 0; b < buttons.size() && b < hints.size(); ++b)
        buttons[b]->setToolTip(hints[b]);
}

QWidget* makeNavigatorButtons(QWidget* parent, const char* const (&hints)[kNavigatorButtons],
                              QToolButton* (&buttons)[kNavigatorButtons],
                              const std::function<void(int index)>& clicked)
{
    auto* row = new NavigatorButtonRow(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ordered like the nine buttons described with kNavigatorButtons, so icon b goes to button b.
    const QStyle::StandardPixmap icons[kNavigatorButtons] = {
        QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSeekBackward,   QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward,       QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton,   QStyle::SP_DialogCancelButton};
    for (int b = 0; b < kNavigatorButtons; ++b) {
        auto* button = new QToolButton(row);
        button->setIcon(row->style()->standardIcon(icons[b]));
        button->setToolTip(QString::fromUtf8(hints[b]));
        button->setAutoRaise(true);
        layout->addWidget(button);
        // The lambda copies clicked and b, so the callback outlives the caller's object. With row
        // as context, the connection ends when the row is destroyed.
        QObject::connect(button, &QToolButton::clicked, row, [clicked, b] { clicked(b); });
        // Filled in so the caller can reach single buttons. They are owned by row as their parent,
        // not by the caller.
        buttons[b] = button;
    }
    return row;
}

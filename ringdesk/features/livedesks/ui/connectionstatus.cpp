// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/connectionstatus.h"

#include <QMainWindow>
#include <QStatusBar>

namespace {

// A main window answers its own status bar, which QMainWindow::statusBar() creates if it has none.
// Any other owner answers the first QStatusBar found among its descendants, or null when there is
// none or no owner.
QStatusBar* statusBarOf(QWidget* owner)
{
    if (auto* window = qobject_cast<QMainWindow*>(owner))
        return window->statusBar();
    return owner ? owner->findChild<QStatusBar*>() : nullptr;
}

}  // namespace

ConnectionStatus::ConnectionStatus(QWidget* owner) : QLabel(owner)
{
    setObjectName(QStringLiteral("LabelDatabaseLost"));
    setStyleSheet(QStringLiteral("color: white; background: #b00000; padding: 0 6px"));
    if (QStatusBar* bar = statusBarOf(owner))
        bar->addPermanentWidget(this);
    // Hidden until showLost. With no status bar found, the label stays a hidden child of the owner
    // and nothing shows.
    hide();
}

void ConnectionStatus::showLost(const QString& text)
{
    setText(text);
    show();
}

void ConnectionStatus::showRegained()
{
    hide();
    // Hidden before the text is cleared, so the empty label is never on show; showLost sets the
    // text again before showing.
    clear();
}

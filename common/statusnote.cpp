// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/statusnote.h"

#include <QMainWindow>
#include <QStatusBar>

namespace {

// The note clears itself after fifteen seconds unless a later message replaces it first.
constexpr int kNoteMilliseconds = 15000;

}  // namespace

bool showStatusNote(QWidget* owner, const QString& text)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (!window)
        return false;
    QStatusBar* bar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        bar = main->statusBar();
    else
        bar = window->findChild<QStatusBar*>();
    if (!bar)
        return false;
    bar->showMessage(text, kNoteMilliseconds);
    return true;
}

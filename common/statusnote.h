// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

// Shows what a command did in the status bar of owner's window (a main window's, else the first status
// bar inside the window) for a while; false when that window has none.
bool showStatusNote(QWidget* owner, const QString& text);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QSystemTrayIcon;

// The icon with the count painted in its corner; the plain icon for 0.
QIcon iconWithCount(const QIcon& base, int count);

// Shows the count of today's calls not handled on the tray icon: tooltip and emblem. The first call
// remembers the tray's plain icon.
void showUnhandledCount(QSystemTrayIcon* tray, int count);

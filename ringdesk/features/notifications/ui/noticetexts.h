// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/notifications/callnotifier.h"

#include <QString>

// The notifications' texts in the language of the desk.
NoticeTexts translatedNoticeTexts();
// The tray's tooltip: its title, and the count of today's calls not handled when there are any.
QString unhandledToolTip(const QString& title, int count);

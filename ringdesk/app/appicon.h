// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The program's icon: "ringdesk.ico" or "ringdesk.png" in the program folder when there is one,
// else a drawn telephone.
QIcon loadApplicationIcon(const QString& appDir);

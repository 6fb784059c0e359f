// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/ui/traybadge.h"

#include "ringdesk/features/notifications/ui/noticetexts.h"

#include <QApplication>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {
// Names of properties kept on the tray object itself. showUnhandledCount stores the tray's plain
// icon and tooltip under them, so each later badge is painted on the plain icon and not on the
// previous badge.
constexpr auto kPlainIcon = "ringdeskPlainIcon";
constexpr auto kPlainToolTip = "ringdeskPlainToolTip";
}  // namespace

// A count of zero or less returns the base unchanged. Otherwise the base is drawn at 64 by 64
// pixels, or as a transparent square when it gives no pixmap, and a filled circle with the count
// is painted over its top-right part.
QIcon iconWithCount(const QIcon& base, int count)
{
    if (count <= 0)
        return base;
    const int size = 64;
    QPixmap pixmap = base.pixmap(size, size);
    if (pixmap.isNull()) {
        pixmap = QPixmap(size, size);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With size 64 the circle's box starts at x 28, y 0 and is 36 by 36 pixels, so it reaches the
    // right edge. Counts above 99 are written "99+" in a 14-pixel font so the text fits.
    const QRect badge(size / 2 - 4, 0, size / 2 + 4, size / 2 + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd0, 0x20, 0x20));
    painter.drawEllipse(badge);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(count > 99 ? 14 : 22);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    painter.end();
    return QIcon(pixmap);
}

// A null tray and a negative count change nothing. A count of 0 puts back the plain icon, because
// iconWithCount returns its base unchanged.
void showUnhandledCount(QSystemTrayIcon* tray, int count)
{
    if (!tray || count < 0)
        return;
    // Captured only on the first call. Later, tray->icon() already carries a badge, and saving it
    // again would stack one badge on another.
    if (!tray->property(kPlainIcon).isValid()) {
        tray->setProperty(kPlainIcon, QVariant::fromValue(tray->icon()));
        tray->setProperty(kPlainToolTip, tray->toolTip());
    }
    const QIcon plain = tray->property(kPlainIcon).value<QIcon>();
    const QString title = tray->property(kPlainToolTip).toString();
    tray->setIcon(iconWithCount(plain, count));
    tray->setToolTip(unhandledToolTip(title, count));
}

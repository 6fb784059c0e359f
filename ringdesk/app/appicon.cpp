// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/appicon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>

QIcon loadApplicationIcon(const QString& appDir)
{
    // The .ico file is tried first, then the .png. A file that exists but does not load as an icon
    // falls through to the next choice.
    for (const char* name : {"ringdesk.ico", "ringdesk.png"}) {
        const QString path = appDir + QLatin1String(name);
        if (QFile::exists(path)) {
            const QIcon icon(path);
            if (!icon.isNull())
                return icon;
        }
    }
    // The icon the package installs into the desktop's icon theme.
    if (QIcon::hasThemeIcon(QStringLiteral("ringdesk")))
        return QIcon::fromTheme(QStringLiteral("ringdesk"));
    // Last resort: a blue disc with a white telephone sign, drawn at five sizes so the icon has a
    // pixmap near any size asked for.
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x6f, 0xd9));
        // The disc is inset by half a pixel so its antialiased edge stays inside the pixmap.
        p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(int(size * 0.7));
        p.setFont(font);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8("☎"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

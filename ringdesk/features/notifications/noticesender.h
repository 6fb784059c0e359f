// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One desktop notification as the freedesktop notification interface takes it.
struct DesktopNotice {
    QString summary;
    QString body;
    QString category;      // hint "category"
    QString desktopEntry;  // hint "desktop-entry"
    QString icon;          // the application's icon name
    QStringList actions;   // key, label, key, label …
    int expireMs = -1;     // -1: the server decides; 0: stays until dismissed
    uint replacesId = 0;
};

// Where notifications go: the session's notification server, or a fake in tests.
class NoticeSender {
public:
    virtual ~NoticeSender() = default;
    // The id the server gave the notification; 0 when nothing was shown.
    virtual uint send(const DesktopNotice& notice) = 0;
    // Whether the server shows action buttons.
    virtual bool offersActions() = 0;
    // Called when the user picks an action of a notification sent here.
    std::function<void(uint id, const QString& action)> actionInvoked;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/notifications/noticesender.h"

#include <QObject>

#include <functional>

// Sends notices to org.freedesktop.Notifications on the session bus and hands its ActionInvoked
// signals on. Without a bus or a server nothing is shown and the first failure is reported once.
class DbusNoticeSender : public QObject, public NoticeSender {
    Q_OBJECT
public:
    explicit DbusNoticeSender(const QString& appName, QObject* parent = nullptr);

    uint send(const DesktopNotice& notice) override;
    bool offersActions() override;

    std::function<void(const QString& error)> reportError;  // at most once

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    void failed(const QString& error);
    bool connectBus();

    QString m_appName;
    bool m_connected = false;
    bool m_reported = false;
    int m_actions = -1;  // -1: not asked yet
};

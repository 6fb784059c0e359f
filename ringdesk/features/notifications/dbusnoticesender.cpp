// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/dbusnoticesender.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

// The well-known name, object path and interface of the notification server; connectBus,
// offersActions and send all address this one object.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A server answers at once or is not there; one that hangs must not freeze the desk for long.
constexpr int kCallTimeoutMs = 1000;

}  // namespace

// Only keeps the application name that send passes as the first Notify argument; the bus is not
// touched until the first send or offersActions.
DbusNoticeSender::DbusNoticeSender(const QString& appName, QObject* parent) : QObject(parent), m_appName(appName) {}

bool DbusNoticeSender::connectBus()
{
    // A successful subscription is kept for good. A failed one leaves m_connected false, so the
    // next send tries again, while failed still reports only the first error.
    if (m_connected)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed(QStringLiteral("no D-Bus session bus: ") + bus.lastError().message());
        return false;
    }
    // The slot's signature has to match ActionInvoked's (uint, string), or the connection is
    // refused and reported through failed.
    m_connected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                              SLOT(onActionInvoked(uint, QString)));
    if (!m_connected)
        failed(bus.lastError().message());
    return m_connected;
}

bool DbusNoticeSender::offersActions()
{
    // m_actions caches the answer as 1 or 0; -1 means the server has not answered yet.
    if (m_actions >= 0)
        return m_actions == 1;
    if (!connectBus())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // The call blocks for at most kCallTimeoutMs; a timeout or a missing server leaves the reply
    // invalid.
    const QDBusReply<QStringList> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        failed(reply.error().message());
        return false;  // asked again next time: a server may start later
    }
    // Only the "actions" capability counts: {"body"} gives 0, {"body", "actions"} gives 1.
    m_actions = reply.value().contains(QStringLiteral("actions")) ? 1 : 0;
    return m_actions == 1;
}

uint DbusNoticeSender::send(const DesktopNotice& notice)
{
    // 0 keeps the NoticeSender rule that 0 means nothing was shown.
    if (!connectBus())
        return 0;
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), notice.category);
    if (!notice.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notice.desktopEntry);
    if (!notice.icon.isEmpty())
        hints.insert(QStringLiteral("image-path"), notice.icon);
    // The resident hint keeps a notice that stays until dismissed from being removed when one of
    // its actions is invoked.
    if (notice.expireMs == 0)
        hints.insert(QStringLiteral("resident"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order must follow Notify's signature: app name, replaced id, icon, summary, body,
    // actions, hints, timeout. A non-zero replacesId makes the server swap out that earlier
    // notice.
    call << m_appName << notice.replacesId << notice.icon << notice.summary << notice.body << notice.actions
         << hints << notice.expireMs;
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        failed(reply.error().message());
        return 0;
    }
    return reply.value();
}

void DbusNoticeSender::onActionInvoked(uint id, const QString& action)
{
    // No id is checked here, so the callback has to ignore ids it never sent.
    if (actionInvoked)
        actionInvoked(id, action);
}

void DbusNoticeSender::failed(const QString& error)
{
    // The latch is never reset. Two failing sends without a server therefore give a single report.
    if (m_reported)
        return;
    m_reported = true;
    if (reportError)
        reportError(error);
}

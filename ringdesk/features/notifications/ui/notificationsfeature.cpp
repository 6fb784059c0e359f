// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/ui/notificationsfeature.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/notifications/callnoticestore.h"
#include "ringdesk/features/notifications/callnotifier.h"
#include "ringdesk/features/notifications/dbusnoticesender.h"
#include "ringdesk/features/notifications/ui/noticetexts.h"
#include "ringdesk/features/notifications/ui/traybadge.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// The installed desktop file's name, as the notification server looks the desk up.
const QString kDesktopEntry = QStringLiteral("ringdesk");

// The feature's parts, alive as long as the data module; D-Bus is reached at the first call only.
class NotificationsDesk : public QObject {
public:
    // Parented to the data module, so it goes with the module, and the sender and notifier made as
    // its children go with it.
    NotificationsDesk(TdmTele& dm, DeskWindowAccess window)
        : QObject(&dm), m_dm(dm), m_store(dm), m_window(std::move(window))
    {
    }

    // The main window and its tray: the count, and a click that lists the calls counted.
    void attach(QWidget* owner)
    {
        m_owner = owner;
        // A null owner skips the lookup and leaves m_tray as it was.
        auto* tray = owner ? owner->findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon")) : nullptr;
        // attach runs on every logged and handled call, so each tray is connected once;
        // reconnecting would make one click list twice. m_tray is a QPointer, so a tray that is
        // deleted reads as null and a new one gets connected.
        if (tray && tray != m_tray) {
            m_tray = tray;
            connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                // The count is queried at click time, so a click lists nothing once every call
                // today is handled.
                if (reason == QSystemTrayIcon::Trigger && m_owner && m_window.showUnhandledToday &&
                    m_store.unhandledOn(QDate::currentDate()) > 0)
                    m_window.showUnhandledToday(m_owner);
            });
        }
        showCount();
    }

    void callLogged(QWidget* owner, const QString& number, const QDateTime& callTime, const QString& stored)
    {
        // Each hook updates the owner, so the callbacks use the latest window; the QPointer turns
        // null if it is deleted.
        m_owner = owner;
        // While disabled no notifier is created, so D-Bus is never reached, yet the tray count
        // still refreshes.
        if (m_store.enabled()) {
            CallNotifier& n = notifier();
            // Set on every call, so a changed setting applies from the next call: 1 second becomes
            // 1000 ms.
            n.setShowTime(m_dm.ShowTeleNoSeconds * 1000);
            n.callLogged(m_store.loggedCall(number, callTime, stored));
        }
        attach(owner);
    }

    void callHandled(QWidget* owner, const QString& callId, bool done)
    {
        m_owner = owner;
        // Without a notifier no notice was ever sent, so only the count is refreshed.
        if (m_notifier)
            m_notifier->callHandled(callId, done);
        attach(owner);
    }

private:
    CallNotifier& notifier()
    {
        if (m_notifier)
            return *m_notifier;
        // Made only at the first enabled call, as a child of this desk.
        m_sender = new DbusNoticeSender(QStringLiteral("ringdesk"), this);
        // The single report goes to the current owner's log. With no owner or no addLogLine it is
        // dropped.
        m_sender->reportError = [this](const QString& error) {
            if (m_owner && m_window.addLogLine)
                m_window.addLogLine(m_owner, QStringLiteral("Error: desktop notifications: ") + error);
        };
        // The sender is made first because the notifier takes it by reference.
        m_notifier = new CallNotifier(*m_sender, this);
        m_notifier->setApplication(kDesktopEntry, QStringLiteral("ringdesk"));
        m_notifier->setTexts(translatedNoticeTexts());
        // Reads the store, so calls marked outside the main window count as handled too.
        m_notifier->isHandled = [this](const QString& callId) { return m_store.isHandled(callId); };
        m_notifier->openCall = [this](const QString& callId) {
            if (m_owner && m_window.showCall)
                m_window.showCall(m_owner, callId);
        };
        // The window comes forward on the call first, so that the dial window (or the log line of
        // the service's answer) is seen beside the caller being called.
        m_notifier->callBack = [this](const QString& callId, const QString& number) {
            // With no window left, neither the call is shown nor the number dialled.
            if (!m_owner)
                return;
            if (m_window.showCall)
                m_window.showCall(m_owner, callId);
            if (m_window.dialBack)
                m_window.dialBack(m_owner, number);
        };
        return *m_notifier;
    }

    void showCount()
    {
        if (m_tray)
            showUnhandledCount(m_tray, m_store.unhandledOn(QDate::currentDate()));
    }

    TdmTele& m_dm;
    CallNoticeStore m_store;
    DeskWindowAccess m_window;
    QPointer<QWidget> m_owner;
    QPointer<QSystemTrayIcon> m_tray;
    DbusNoticeSender* m_sender = nullptr;
    CallNotifier* m_notifier = nullptr;
};

}  // namespace

void NotificationsFeature::install(DeskFeatureContext& context)
{
    // The hooks hold this raw pointer, while the data module owns the desk through its parent.
    auto* desk = new NotificationsDesk(context.dm, context.window);
    context.main.callLogged = [desk](QWidget* owner, const QString& number, const QDateTime& callTime,
                                     const QString& stored) { desk->callLogged(owner, number, callTime, stored); };
    context.main.callHandled = [desk](QWidget* owner, const QString& callId, bool done) {
        desk->callHandled(owner, callId, done);
    };
    // Attaches the tray and shows today's count before any call is logged.
    context.main.firstShown = [desk](QWidget* owner) { desk->attach(owner); };
}

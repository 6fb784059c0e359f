// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <vector>

// A private session bus for this test program: dbus-daemon in a temporary folder, its address in
// DBUS_SESSION_BUS_ADDRESS before the program first reaches the session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A notification server of the test: records each Notify, answers GetCapabilities, and sends
// ActionInvoked when told. It runs on its own thread, as a real server would in its own process, so
// that the desk's blocking calls get their answers.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString app;
        uint replacesId = 0;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int expireMs = 0;
        uint id = 0;
        std::chrono::steady_clock::time_point arrived;
    };
    explicit FakeNotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}

    std::vector<Received> received() const;
    void clear();

public slots:
    uint Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireMs);
    QStringList GetCapabilities() const { return m_capabilities; }
    void CloseNotification(uint) {}

signals:
    void ActionInvoked(uint id, const QString& action);

private:
    QStringList m_capabilities;
    mutable QMutex m_mutex;
    std::vector<Received> m_received;
    uint m_nextId = 1;
};

// The server's thread and its name on the bus; gone again with the object.
class NotificationServerRunner {
public:
    NotificationServerRunner(const QString& busAddress, const QStringList& capabilities);
    ~NotificationServerRunner();
    bool ok() const { return m_ok; }
    FakeNotificationServer& server() { return *m_server; }
    // Sends ActionInvoked from the server's thread.
    void invoke(uint id, const QString& action);

private:
    QThread m_thread;
    FakeNotificationServer* m_server;
    QString m_connectionName;
    bool m_ok = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "notificationbus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QMutexLocker>

#include <csignal>
#include <sys/prctl.h>

namespace {
// The same name and path the sender addresses, so the fake registers where the desk looks.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // Every failure below just returns and leaves m_address empty, which makes ok() false.
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A session bus on a Unix socket inside the temporary folder, with EXTERNAL auth and a policy
    // that lets any connection own any name, so the fake server can take the notifications name.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    // The bus ends with this program even when it crashes.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --print-address writes the bus address as the first line on stdout. --nofork keeps the
    // daemon itself as the child, so kill reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits until a whole line is buffered. Each wait allows 5 s, and a timed-out wait ends the
    // loop with an empty read.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.kill();
    // The temporary folder with the socket and config is removed after this, as m_dir is destroyed
    // last.
    m_daemon.waitForFinished(5000);
}

std::vector<FakeNotificationServer::Received> FakeNotificationServer::received() const
{
    // Returns a copy taken under the lock, since Notify appends on the server's thread while the
    // test thread reads.
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void FakeNotificationServer::clear()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

uint FakeNotificationServer::Notify(const QString& app, uint replacesId, const QString& icon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints,
                                    int expireMs)
{
    // Taken before the lock, so waiting on the mutex does not shift the arrival time.
    const auto arrived = std::chrono::steady_clock::now();
    QMutexLocker lock(&m_mutex);
    // A replacing call reuses the caller's id; otherwise ids count up from 1. Example: a first
    // Notify gets 1, a Notify replacing 1 is recorded with id 1, and the next fresh one gets 2.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_received.push_back({app, replacesId, icon, summary, body, actions, hints, expireMs, id, arrived});
    return id;
}

NotificationServerRunner::NotificationServerRunner(const QString& busAddress, const QStringList& capabilities)
    : m_server(new FakeNotificationServer(capabilities))
{
    // Gives each runner its own connection name, since connectToBus with a name already in use
    // hands back that connection.
    static int counter = 0;
    m_connectionName = QStringLiteral("fake-notification-server-%1").arg(++counter);
    m_server->moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // Registered from the server's thread, where Qt makes the object's bus helpers.
    QMetaObject::invokeMethod(
        m_server,
        [this, bus]() mutable {
            // The short-circuit skips the remaining steps once one fails, leaving m_ok false.
            m_ok = bus.isConnected() &&
                   bus.registerObject(kPath, m_server,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                   bus.registerService(kService);
        },
        Qt::BlockingQueuedConnection);
}

NotificationServerRunner::~NotificationServerRunner()
{
    // The connection stays open: libdbus aborts when Qt drops a private connection it made.
    QDBusConnection bus(m_connectionName);
    // Blocking, so the well-known name is released before a later test's runner tries to claim it.
    QMetaObject::invokeMethod(
        m_server,
        [bus]() mutable {
            bus.unregisterService(kService);
            bus.unregisterObject(kPath);
        },
        Qt::BlockingQueuedConnection);
    m_server->deleteLater();  // on its own thread, as it finishes: its signals are relayed there
    m_thread.quit();
    // Waits for the thread to finish, so the server is deleted before m_thread is destroyed.
    m_thread.wait();
}

void NotificationServerRunner::invoke(uint id, const QString& action)
{
    // Queued onto the server's thread, so the signal leaves through its exported object there. The
    // desk sees it only after its own event loop runs.
    QMetaObject::invokeMethod(
        m_server, [server = m_server, id, action] { emit server->ActionInvoked(id, action); }, Qt::QueuedConnection);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/changefeed.h"

#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/driverhandle.h"
#include "ringdesk/features/livedesks/changefeedstore.h"

#include <QAtomicInt>
#include <QSocketNotifier>
#include <QSqlError>
#include <QTimer>

#include <algorithm>

#include <libpq-fe.h>
#include <unistd.h>

namespace livedesks {

std::optional<Change> parseChange(const QString& payload)
{
    const QStringList parts = payload.split(u' ');
    if (parts.size() != 4)
        return std::nullopt;
    Change c;
    if (parts[0].compare(QLatin1String("Logs"), Qt::CaseInsensitive) == 0)
        c.table = Change::Table::Calls;
    else if (parts[0].compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0)
        c.table = Change::Table::Contacts;
    else
        return std::nullopt;
    bool idOk = false;
    bool pidOk = false;
    c.id = parts[1].toInt(&idOk);
    c.writerPid = parts[3].toLongLong(&pidOk);
    if (!idOk || !pidOk || parts[2].size() != 1 || !QStringLiteral("iud").contains(parts[2]))
        return std::nullopt;
    c.kind = parts[2][0];
    return c;
}

}  // namespace livedesks

namespace {

QAtomicInt g_feeds;

constexpr int kFirstRetryMs = 500;
constexpr int kLongestRetryMs = 5000;

}  // namespace

ChangeFeed::ChangeFeed(TdmTele& dm, QObject* parent)
    : QObject(parent),
      m_dm(dm),
      m_connectionName(QStringLiteral("livedesks-listen-%1").arg(g_feeds.fetchAndAddRelaxed(1))),
      m_flush(new QTimer(this)),
      m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(kFirstRetryMs);
    connect(m_retry, &QTimer::timeout, this, &ChangeFeed::reconnect);
    // A batch (an import, a clean-up) arrives as many notifications in one read: one refresh.
    m_flush->setSingleShot(true);
    m_flush->setInterval(0);
    connect(m_flush, &QTimer::timeout, this, &ChangeFeed::flush);
}

ChangeFeed::~ChangeFeed()
{
    stop();
}

bool ChangeFeed::start(QString* error)
{
    stop();
    if (!m_dm.connected() || m_dm.dialect().engine() != SqlEngine::Postgres) {
        if (error)
            *error = QStringLiteral("not on a shared database");
        return false;
    }
    QSqlDatabase main = m_dm.database();
    if (!livedesks::store::installAnnouncer(main, error))
        return false;
    m_ownPid = livedesks::store::backendPid(main);

    QSqlDatabase db = QSqlDatabase::addDatabase(m_dm.dialect().driverName(), m_connectionName);
    m_dm.connectionSettings().applyTo(db);
    if (!db.open() || !db.driver()->subscribeToNotification(QString::fromLatin1(livedesks::kChannel)) ||
        !db.driver()->subscribeToNotification(QString::fromLatin1(livedesks::kClaimsChannel))) {
        if (error)
            *error = db.lastError().text();
        stop();
        return false;
    }
    connect(db.driver(), &QSqlDriver::notification, this, &ChangeFeed::onNotification);
    watchConnection();
    return true;
}

void ChangeFeed::watchConnection()
{
    // The driver reads the socket for notifications; a read that finds the server gone leaves the
    // connection bad, which this notifier looks at once the driver has had its turn. It watches a
    // copy of the socket: libpq closes its own when the server is gone. Nothing is sent to the
    // server while all is well.
    PGconn* conn = postgresHandle(QSqlDatabase::database(m_connectionName, false));
    if (!conn || PQsocket(conn) < 0)
        return;
    m_watchFd = ::dup(PQsocket(conn));
    if (m_watchFd < 0)
        return;
    m_watch = new QSocketNotifier(m_watchFd, QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, [this] {
        m_watch->setEnabled(false);
        QTimer::singleShot(0, this, &ChangeFeed::checkConnection);
    });
}

void ChangeFeed::checkConnection()
{
    PGconn* conn = postgresHandle(QSqlDatabase::database(m_connectionName, false));
    if (conn && PQstatus(conn) == CONNECTION_OK) {
        if (m_watch)
            m_watch->setEnabled(true);
        return;
    }
    stop();
    emit connectionLost();
    m_retry->setInterval(kFirstRetryMs);
    m_retry->start();
}

void ChangeFeed::reconnect()
{
    // The desk's own connection died with the listening one when the server restarted or ended
    // the desk's sessions: open it again under the same name, so its record sets carry on.
    QSqlDatabase main = m_dm.database();
    if (PGconn* conn = postgresHandle(main); !conn || PQstatus(conn) != CONNECTION_OK ||
                                           !livedesks::store::backendPid(main)) {
        main.close();
        if (main.open())
            m_dm.dialect().prepareSession(main);
    }
    if (start()) {
        emit reconnected();
        return;
    }
    m_retry->setInterval(std::min(m_retry->interval() * 2, kLongestRetryMs));
    m_retry->start();
}

void ChangeFeed::stop()
{
    delete m_watch;
    m_watch = nullptr;
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    m_watchFd = -1;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.driver())
            disconnect(db.driver(), nullptr, this, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool ChangeFeed::listening() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

void ChangeFeed::onNotification(const QString& name, QSqlDriver::NotificationSource,
                                const QVariant& payload)
{
    // The driver's own source test compares with the listening connection, never the writer: the
    // payload's process id tells the desk's own writes.
    if (name == QLatin1String(livedesks::kClaimsChannel)) {
        emit claimMessage(payload.toString());
        return;
    }
    if (name != QLatin1String(livedesks::kChannel))
        return;
    const auto change = livedesks::parseChange(payload.toString());
    if (!change || change->writerPid == m_ownPid)
        return;
    (change->table == livedesks::Change::Table::Calls ? m_calls : m_contacts).insert(change->id);
    m_flush->start();
}

void ChangeFeed::flush()
{
    const auto sorted = [](QSet<int>& ids) {
        QList<int> list(ids.begin(), ids.end());
        ids.clear();
        std::sort(list.begin(), list.end());
        return list;
    };
    const QList<int> calls = sorted(m_calls);
    const QList<int> contacts = sorted(m_contacts);
    if (!calls.isEmpty())
        emit callsChanged(calls);
    if (!contacts.isEmpty())
        emit contactsChanged(contacts);
}

namespace livedesks {

namespace {

QString mergeText(const QString& mine, const QString& theirs)
{
    if (theirs.contains(mine))
        return theirs;
    if (mine.contains(theirs))
        return mine;
    return theirs + u'\n' + mine;
}

}  // namespace

CallFeedback mergeFeedback(const CallFeedback& mine, const CallFeedback& theirs)
{
    return {mergeText(mine.note, theirs.note), mergeText(mine.deal, theirs.deal), mine.recorder, mine.operater,
            mine.userId};
}

}  // namespace livedesks

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDriver>
#include <QString>

#include <optional>

class QSocketNotifier;
class QTimer;
class TdmTele;

namespace livedesks {

// One announced write: which table, which row, insert / update / delete, and the server process of
// the connection that wrote it (a desk skips its own).
struct Change {
    enum class Table { Calls, Contacts };
    Table table;
    int id = 0;
    QChar kind;  // 'i', 'u' or 'd'
    qint64 writerPid = 0;
};

// The payload the server's trigger sends: "<table> <id> <kind> <pid>" (the table in any case);
// nullopt for anything else.
std::optional<Change> parseChange(const QString& payload);

// The notification channel the desks listen on.
inline constexpr const char* kChannel = "ringdesk_changes";
// The channel of the desks' "正在处理" messages (see CallClaims).
inline constexpr const char* kClaimsChannel = "ringdesk_claims";

}  // namespace livedesks

// Tells a desk what the other desks wrote to the shared PostgreSQL database: the server announces
// every write of Logs and Users (a trigger installed here, so every writer is caught) and this feed
// listens on a connection of its own. Notifications arrive through the event loop: no polling. On
// the embedded engine there is one desk only and the feed stays idle.
class ChangeFeed : public QObject {
    Q_OBJECT
public:
    explicit ChangeFeed(TdmTele& dm, QObject* parent = nullptr);
    ~ChangeFeed() override;

    // Installs the announcing trigger when missing and starts listening. False (with the reason)
    // when the desk is not on PostgreSQL or the server refuses.
    bool start(QString* error = nullptr);
    void stop();
    bool listening() const;
    // The server process of the desk's own connection (the one it writes on); 0 when not started.
    qint64 ownPid() const { return m_ownPid; }

signals:
    // The server went away under the desk (its listening connection broke): the feed tries again,
    // with growing pauses, until the server answers; then the desk reloads what it shows, since
    // what the others wrote meanwhile was announced to nobody.
    void connectionLost();
    void reconnected();
    // Rows written by another desk, gathered over one turn of the event loop.
    void callsChanged(const QList<int>& ids);
    void contactsChanged(const QList<int>& ids);
    // A message on the claims channel, the desk's own included.
    void claimMessage(const QString& payload);

private:
    void onNotification(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload);
    void flush();
    void watchConnection();
    void checkConnection();
    void reconnect();

    TdmTele& m_dm;
    QString m_connectionName;
    qint64 m_ownPid = 0;
    QSet<int> m_calls;
    QSet<int> m_contacts;
    QTimer* m_flush;
    QTimer* m_retry;
    QSocketNotifier* m_watch = nullptr;
    int m_watchFd = -1;
};

struct CallFeedback;

namespace livedesks {

// Both desks' memos in one: each memo keeps the other desk's words and adds this desk's, unless one
// already holds the other. The one-line fields and the contact link are this desk's.
CallFeedback mergeFeedback(const CallFeedback& mine, const CallFeedback& theirs);

}  // namespace livedesks

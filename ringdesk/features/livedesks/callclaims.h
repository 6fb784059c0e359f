// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ChangeFeed;
class QTimer;
class TdmTele;

namespace livedesks {

// What a desk says on the claims channel: it works on a call ("claim", with its operator's name),
// it is done with it ("release"), or it has just come and wants to hear the claims standing
// ("hello"). `pid` is the server process of the desk's own connection, which holds its claim.
struct ClaimMessage {
    enum class Kind { Claim, Release, Hello };
    Kind kind = Kind::Hello;
    int callId = 0;
    qint64 pid = 0;
    QString name;
};

// "claim <call> <pid> <name>", "release <call> <pid>", "hello 0 <pid>"; nullopt for anything else.
std::optional<ClaimMessage> parseClaimMessage(const QString& payload);
QString claimMessageText(const ClaimMessage& message);

}  // namespace livedesks

// "正在处理": which calls the other desks on the shared database work on, and this desk's own
// claim. A claim is a shared advisory lock held by the desk's connection, so a desk that is killed
// or cut off frees its call with its connection; the message only carries the operator's name.
// Nothing is asked of the server while no other desk claims a call: the locks of foreign claims
// are looked at on a slow timer only while there are some.
class CallClaims : public QObject {
    Q_OBJECT
public:
    CallClaims(TdmTele& dm, ChangeFeed& feed, const QString& operatorName, QObject* parent = nullptr);

    // This desk works on the call (one at a time: a claim of another call releases the last).
    void claim(int callId);
    void release();
    int claimed() const { return m_claimed; }

    // Asks the desks already there for their claims; called once the feed listens.
    void greet();

    // Calls the other desks work on, with their operators' names.
    QHash<int, QStringList> others() const;

    // How often standing foreign claims are checked against their locks.
    void setCheckInterval(int ms);
    static constexpr int kCheckIntervalMs = 10000;

signals:
    void othersChanged();

private:
    void onMessage(const QString& payload);
    void onReconnected();
    void checkLocks();
    void send(livedesks::ClaimMessage::Kind kind, int callId);
    void scheduleCheck();

    TdmTele& m_dm;
    ChangeFeed& m_feed;
    QString m_name;
    int m_claimed = 0;
    QHash<int, QMap<qint64, QString>> m_others;  // call -> server process -> operator
    QTimer* m_check;
};

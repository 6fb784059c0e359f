// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/callclaims.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/livedesks/callclaimsstore.h"
#include "ringdesk/features/livedesks/changefeed.h"

#include <QTimer>

namespace livedesks {

namespace {

// Tracks which desks are working on which calls, using short text messages on the change feed's
// claims channel and a per-call lock in the database. `claim` takes the lock before it announces,
// `release` drops the lock and announces, and `greet` asks other desks to repeat their claims.
// Incoming messages update `m_others`, which maps a call ID to its claiming processes and their
// names. A single-shot timer checks that map against the locks still held. Losing the connection
// empties the map, and reconnecting claims the desk's own call again and greets.
constexpr int kLongestName = 64;  // a notification's payload is bounded; a name needs little

}  // namespace

// Accepts "claim <id> <pid> <name…>", "release <id> <pid>" or "hello <id> <pid>"; e.g. "claim 12
// 4711 Ann Lee" gives call 12, pid 4711, name "Ann Lee". A wrong word count, a non-number or a pid
// of zero or less yields nothing.
std::optional<ClaimMessage> parseClaimMessage(const QString& payload)
{
    // The name is the rest of the line and may hold spaces.
    const QStringList parts = payload.split(u' ');
    if (parts.size() < 3)
        return std::nullopt;
    ClaimMessage m;
    if (parts[0] == QLatin1String("claim") && parts.size() >= 4)
        m.kind = ClaimMessage::Kind::Claim;
    else if (parts[0] == QLatin1String("release") && parts.size() == 3)
        m.kind = ClaimMessage::Kind::Release;
    else if (parts[0] == QLatin1String("hello") && parts.size() == 3)
        m.kind = ClaimMessage::Kind::Hello;
    else
        return std::nullopt;
    bool idOk = false;
    bool pidOk = false;
    m.callId = parts[1].toInt(&idOk);
    m.pid = parts[2].toLongLong(&pidOk);
    // A hello carries no call, so only its pid must be positive.
    if (!idOk || !pidOk || m.pid <= 0 || (m.kind != ClaimMessage::Kind::Hello && m.callId <= 0))
        return std::nullopt;
    if (m.kind == ClaimMessage::Kind::Claim)
        m.name = parts.mid(3).join(u' ');
    return m;
}

QString claimMessageText(const ClaimMessage& message)
{
    switch (message.kind) {
    case ClaimMessage::Kind::Claim:
        // The name is cut to kLongestName characters; the parser joins its words again on the
        // receiving side.
        return QStringLiteral("claim %1 %2 %3")
            .arg(message.callId)
            .arg(message.pid)
            .arg(message.name.left(kLongestName));
    case ClaimMessage::Kind::Release:
        return QStringLiteral("release %1 %2").arg(message.callId).arg(message.pid);
    case ClaimMessage::Kind::Hello:
        break;
    }
    // A hello sends 0 as its call ID, which the parser accepts only for hello.
    return QStringLiteral("hello 0 %1").arg(message.pid);
}

}  // namespace livedesks

using livedesks::ClaimMessage;

CallClaims::CallClaims(TdmTele& dm, ChangeFeed& feed, const QString& operatorName, QObject* parent)
    : QObject(parent), m_dm(dm), m_feed(feed),
      // One line: a line break would end the message early for nobody, but reads badly in a row.
      m_name(QString(operatorName).replace(u'\n', u' ').simplified()), m_check(new QTimer(this))
{
    m_check->setSingleShot(true);
    m_check->setInterval(kCheckIntervalMs);
    connect(m_check, &QTimer::timeout, this, &CallClaims::checkLocks);
    connect(&m_feed, &ChangeFeed::claimMessage, this, &CallClaims::onMessage);
    connect(&m_feed, &ChangeFeed::reconnected, this, &CallClaims::onReconnected);
    connect(&m_feed, &ChangeFeed::connectionLost, this, [this] {
        // Cut off, the desk cannot tell which claims still stand: it learns them again once back.
        if (m_others.isEmpty())
            return;
        m_others.clear();
        emit othersChanged();
    });
}

void CallClaims::setCheckInterval(int ms)
{
    m_check->setInterval(ms);
}

void CallClaims::claim(int callId)
{
    // Claiming the call already held, or an ID of zero or less, does nothing; any other call
    // releases the previous claim first, so a desk holds at most one.
    if (callId == m_claimed || callId <= 0)
        return;
    release();
    // Without a listening feed the old claim is still released, but no new one is taken.
    if (!m_feed.listening())
        return;
    QSqlDatabase db = m_dm.database();
    // The lock first: a desk that hears the message finds the lock standing.
    if (!livedesks::claimstore::lock(db, callId))
        return;
    // Set only after the lock succeeds: a failed lock leaves the desk with no claim at all.
    m_claimed = callId;
    send(ClaimMessage::Kind::Claim, callId);
}

void CallClaims::release()
{
    if (m_claimed == 0)
        return;
    const int callId = m_claimed;
    m_claimed = 0;
    QSqlDatabase db = m_dm.database();
    livedesks::claimstore::unlock(db, callId);
    send(ClaimMessage::Kind::Release, callId);
}

void CallClaims::greet()
{
    send(ClaimMessage::Kind::Hello, 0);
}

void CallClaims::send(ClaimMessage::Kind kind, int callId)
{
    if (!m_feed.listening())
        return;
    QSqlDatabase db = m_dm.database();
    livedesks::claimstore::notify(db, QString::fromLatin1(livedesks::kClaimsChannel),
                                  livedesks::claimMessageText({kind, callId, m_feed.ownPid(), m_name}));
}

QHash<int, QStringList> CallClaims::others() const
{
    QHash<int, QStringList> names;
    // Each call's holder names come out in pid order, because holders are kept in a QMap.
    for (auto call = m_others.cbegin(); call != m_others.cend(); ++call)
        names.insert(call.key(), call.value().values());
    return names;
}

void CallClaims::onMessage(const QString& payload)
{
    const auto m = livedesks::parseClaimMessage(payload);
    // Messages carrying this process's own pid are ignored.
    if (!m || m->pid == m_feed.ownPid())
        return;
    switch (m->kind) {
    case ClaimMessage::Kind::Hello:
        // A greeting is answered by repeating the current claim, so a desk that just joined learns
        // of it.
        if (m_claimed)
            send(ClaimMessage::Kind::Claim, m_claimed);
        return;
    case ClaimMessage::Kind::Claim: {
        QMap<qint64, QString>& holders = m_others[m->callId];
        // The contains check is needed because value() also returns an empty name for a missing
        // pid; an identical repeat emits nothing, while a new name for the same pid replaces the
        // old one.
        if (holders.value(m->pid) == m->name && holders.contains(m->pid))
            return;
        holders.insert(m->pid, m->name);
        break;
    }
    case ClaimMessage::Kind::Release: {
        auto call = m_others.find(m->callId);
        // A release for a claim that is not known is ignored.
        if (call == m_others.end() || call->remove(m->pid) == 0)
            return;
        if (call->isEmpty())
            m_others.erase(call);
        break;
    }
    }
    scheduleCheck();
    emit othersChanged();
}

void CallClaims::scheduleCheck()
{
    // The timer runs only while other desks hold claims; it is single-shot, so checkLocks restarts
    // it through this method.
    if (m_others.isEmpty())
        m_check->stop();
    else if (!m_check->isActive())
        m_check->start();
}

void CallClaims::checkLocks()
{
    QSqlDatabase db = m_dm.database();
    const auto held = livedesks::claimstore::heldClaims(db);
    // When no held locks can be read, the map stays as it is until the next check.
    if (held) {
        // A claim whose lock is gone belongs to a desk that ended without a word.
        bool dropped = false;
        for (auto call = m_others.begin(); call != m_others.end();) {
            for (auto holder = call->begin(); holder != call->end();) {
                if (held->contains({call.key(), holder.key()})) {
                    ++holder;
                } else {
                    holder = call->erase(holder);
                    dropped = true;
                }
            }
            call = call->isEmpty() ? m_others.erase(call) : std::next(call);
        }
        if (dropped)
            emit othersChanged();
    }
    scheduleCheck();
}

void CallClaims::onReconnected()
{
    // The server forgot this desk's lock with its old connection; the others may have spoken
    // meanwhile: take the claim again and ask them.
    const int callId = m_claimed;
    // Zeroed first, since claim returns early for the ID already held; this way claim also has
    // nothing to release.
    m_claimed = 0;
    if (callId)
        claim(callId);
    greet();
}

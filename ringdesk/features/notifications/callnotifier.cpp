// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/callnotifier.h"

#include <QTimer>

namespace {

constexpr auto kCallBackAction = "call-back";

QString summaryOf(const NotifiedCall& call, const NoticeTexts& texts)
{
    // With neither name nor company the summary is the number plus the unknown-caller text. With
    // only one of them, that one is the summary. With name "A" and company "B" it reads "A - B".
    if (call.name.isEmpty() && call.company.isEmpty())
        return call.number + QStringLiteral(" ") + texts.unknownCaller;
    if (call.company.isEmpty())
        return call.name;
    if (call.name.isEmpty())
        return call.company;
    return call.name + QStringLiteral(" - ") + call.company;
}

DesktopNotice noticeFor(const NotifiedCall& call, const NoticeTexts& texts, bool withActions)
{
    DesktopNotice notice;
    notice.summary = summaryOf(call, texts);
    // Number and time are separated by two spaces.
    notice.body = call.number + QStringLiteral("  ") + call.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The default action is the click on the notification itself: servers without buttons honour it.
    notice.actions = {QStringLiteral("default"), texts.open};
    // The call-back pair is added only when the sender reports that its server offers actions.
    if (withActions)
        notice.actions << QString::fromLatin1(kCallBackAction) << texts.callBack;
    return notice;
}

}  // namespace

DesktopNotice incomingCallNotice(const NotifiedCall& call, const NoticeTexts& texts, bool withActions)
{
    DesktopNotice notice = noticeFor(call, texts, withActions);
    notice.category = QStringLiteral("call.incoming");
    return notice;
}

DesktopNotice unansweredCallNotice(const NotifiedCall& call, const NoticeTexts& texts, bool withActions)
{
    DesktopNotice notice = noticeFor(call, texts, withActions);
    notice.category = QStringLiteral("call.unanswered");
    // The unanswered text is prefixed to the summary built for the incoming notice.
    notice.summary = texts.unanswered + QStringLiteral(": ") + notice.summary;
    notice.expireMs = 0;  // stays until the operator dismisses it
    return notice;
}

CallNotifier::CallNotifier(NoticeSender& sender, QObject* parent) : QObject(parent), m_sender(sender)
{
    // The sender keeps a callback that points at this notifier, so it must not invoke it after the
    // notifier is destroyed.
    m_sender.actionInvoked = [this](uint id, const QString& action) { actionInvoked(id, action); };
}

void CallNotifier::setApplication(const QString& desktopEntry, const QString& icon)
{
    m_desktopEntry = desktopEntry;
    m_icon = icon;
}

QString CallNotifier::keyOf(const NotifiedCall& call)
{
    // A call without a log ID is keyed by number and ISO time, so two calls from the same number
    // at different times get separate entries. callHandled finds only entries keyed by a call ID.
    if (!call.callId.isEmpty())
        return call.callId;
    return call.number + u'@' + call.time.toString(Qt::ISODate);
}

void CallNotifier::send(Pending& pending, DesktopNotice notice)
{
    notice.desktopEntry = m_desktopEntry;
    notice.icon = m_icon;
    // Passing the previous notice id lets the server replace the earlier notification instead of
    // adding a second one.
    notice.replacesId = pending.noticeId;
    const uint id = m_sender.send(notice);
    // An id of 0 from the sender means no notice was shown; the old id is kept so a later
    // replacement still targets it.
    if (id != 0)
        pending.noticeId = id;
}

void CallNotifier::callLogged(const NotifiedCall& call)
{
    // While disabled, nothing is stored and no timer starts.
    if (!m_enabled)
        return;
    const QString key = keyOf(call);
    // Logging the same key again reuses the entry, replaces its notice and restarts the existing
    // timer.
    Pending& pending = m_calls[key];
    pending.call = call;
    send(pending, incomingCallNotice(call, m_texts, m_sender.offersActions()));
    if (!pending.timer) {
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        // The timer is parented to the notifier and captures the key by value, so the lambda still
        // works after the hash rehashes.
        connect(pending.timer, &QTimer::timeout, this, [this, key] { showTimeOver(key); });
    }
    pending.timer->start(m_showTimeMs);
}

void CallNotifier::callHandled(const QString& callId, bool done)
{
    // Unmarking a call leaves its entry and timer in place.
    if (!done)
        return;
    const auto found = m_calls.find(callId);
    if (found == m_calls.end())
        return;
    // Deleting the timer here also stops it, so no show-time-over follows for this call.
    delete found->timer;
    m_calls.erase(found);
}

void CallNotifier::showTimeOver(const QString& key)
{
    const auto found = m_calls.find(key);
    if (found == m_calls.end())
        return;
    // Without an isHandled hook or a call ID, the call always gets the unanswered notice.
    if (isHandled && !found->call.callId.isEmpty() && isHandled(found->call.callId)) {
        // deleteLater is used because this runs inside that timer's own timeout; deleting it
        // directly would destroy the object that is emitting the signal.
        found->timer->deleteLater();
        m_calls.erase(found);
        return;
    }
    // The entry stays after the unanswered notice is sent, so its actions keep working until
    // callHandled removes it.
    send(*found, unansweredCallNotice(found->call, m_texts, m_sender.offersActions()));
}

void CallNotifier::actionInvoked(uint id, const QString& action)
{
    // The search is linear over the pending calls; a notice id that belongs to no entry is
    // ignored.
    for (const Pending& pending : std::as_const(m_calls)) {
        if (pending.noticeId != id)
            continue;
        // Any action other than call-back, including "default", opens the call.
        if (action == QLatin1String(kCallBackAction)) {
            if (callBack)
                callBack(pending.call.callId, pending.call.number);
        } else if (openCall) {
            openCall(pending.call.callId);
        }
        return;
    }
}

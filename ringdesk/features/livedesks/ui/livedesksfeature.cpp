// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"

#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/livedesks/callclaims.h"
#include "ringdesk/features/livedesks/changefeed.h"
#include "ringdesk/features/livedesks/operatorname.h"
#include "ringdesk/features/livedesks/ui/connectionstatus.h"
#include "ringdesk/features/livedesks/ui/contactconflict.h"
#include "ringdesk/features/livedesks/ui/feedbackconflict.h"

#include <QWidget>

QString connectionLostText()
{
    return TranText(QStringLiteral("LiveDesks_ConnectionLost"),
                    QStringLiteral("与数据库服务器的连接已断开，正在重新连接……"));
}

QString reconnectedText()
{
    return TranText(QStringLiteral("LiveDesks_Reconnected"), QStringLiteral("已重新连接数据库服务器"));
}

// The key is the call ID as decimal text, and the value joins the names with the translated
// separator. For example, call 42 worked on by A and B gives "42" → "A、B 正在处理".
QHash<QString, QString> callWorkerTexts(const QHash<int, QStringList>& others)
{
    const QString format = TranText(QStringLiteral("LiveDesks_Working"), QStringLiteral("%1 正在处理"));
    const QString separator = TranText(QStringLiteral("LiveDesks_NameSeparator"), QStringLiteral("、"));
    QHash<QString, QString> texts;
    for (auto call = others.cbegin(); call != others.cend(); ++call)
        texts.insert(QString::number(call.key()), format.arg(call.value().join(separator)));
    return texts;
}

namespace {

// Wraps the contact book's opened hook rather than replacing it: the earlier hook runs first, then
// the book refreshes on every contact change and after a reconnect. The book is the connections'
// context, so they end with it; the feed is captured by reference.
void followInBook(ContactBookHooks& hooks, ChangeFeed& feed)
{
    const auto opened = hooks.opened;
    hooks.opened = [opened, &feed](QWidget* book, const std::function<void()>& refresh) {
        if (opened)
            opened(book, refresh);
        QObject::connect(&feed, &ChangeFeed::contactsChanged, book, [refresh] { refresh(); });
        QObject::connect(&feed, &ChangeFeed::reconnected, book, [refresh] { refresh(); });
    };
    // askConflict is replaced, not chained. The box runs with the default presenter, exec.
    hooks.askConflict = [](QWidget* book, const ContactFields& mine, const ContactFields& theirs) {
        return askContactConflict(book, mine, theirs);
    };
}

// Same wrapping as for the book, for the call query page, with no conflict hook.
void followInQuery(CallQueryHooks& hooks, ChangeFeed& feed)
{
    const auto opened = hooks.opened;
    hooks.opened = [opened, &feed](QWidget* query, const std::function<void()>& refresh) {
        if (opened)
            opened(query, refresh);
        // The page joins calls with contacts: either kind of write may change it.
        for (auto signal : {&ChangeFeed::callsChanged, &ChangeFeed::contactsChanged})
            QObject::connect(&feed, signal, query, [refresh] { refresh(); });
        QObject::connect(&feed, &ChangeFeed::reconnected, query, [refresh] { refresh(); });
    };
}

}  // namespace

// Only hooks are set here. One ChangeFeed and one CallClaims per data module, both parented to dm
// so they are destroyed with it, are shared by every window the hooks later run for.
void LiveDesksFeature::install(DeskFeatureContext& context)
{
    TdmTele& dm = context.dm;
    auto* feed = new ChangeFeed(dm, &dm);
    auto* claims = new CallClaims(dm, *feed, livedesks::operatorName(), &dm);
    const auto work = context.main.callWork;
    // Chains to any earlier callWork, then claims the call when work on it starts. It releases
    // only when the call being left is the one this desk holds, so leaving some other call keeps
    // the current claim.
    context.main.callWork = [work, claims](QWidget* owner, const QString& callId, bool working) {
        if (work)
            work(owner, callId, working);
        if (working)
            claims->claim(callId.toInt());
        else if (claims->claimed() == callId.toInt())
            claims->release();
    };
    followInBook(context.book, *feed);
    followInQuery(context.query, *feed);
    const DeskWindowAccess window = context.window;
    const auto opened = context.main.windowOpened;
    // Runs for each main window opened. The earlier hook goes first, then conflict questions are
    // set on the window's call records when it gives access to them, then the feed's signals are
    // wired to this window.
    context.main.windowOpened = [&dm, feed, claims, window, opened](QWidget* owner) {
        if (opened)
            opened(owner);
        if (CallRecords* records = window.callRecords ? window.callRecords(owner) : nullptr) {
            records->onFeedbackConflict = [owner](const CallFeedback& mine, const CallFeedback& theirs) {
                return askFeedbackConflict(owner, mine, theirs);
            };
            records->onContactConflict = [owner](const ContactFields& mine, const ContactFields& theirs) {
                return askContactConflict(owner, mine, theirs);
            };
        }
        QString error;
        // Only a feed not yet listening is started, so later windows reuse a running one. If it
        // cannot start, the window gets no live refresh, status mark or greeting. The error is
        // logged only for a connected PostgreSQL database.
        if (!feed->listening() && !feed->start(&error)) {
            // A lone desk on the embedded engine has nobody to follow.
            if (dm.connected() && dm.dialect().engine() == SqlEngine::Postgres && window.addLogLine)
                window.addLogLine(owner, error);
            return;
        }
        const auto log = [window, owner](const QString& line) {
            if (window.addLogLine)
                window.addLogLine(owner, line);
        };
        const auto refresh = [window, owner] {
            if (window.refreshCallList)
                window.refreshCallList(owner);
        };
        // Parented to the owner: it goes with the window, and every window gets its own mark.
        auto* status = new ConnectionStatus(owner);
        // Connections take the owner as context, so they are cut when the window is destroyed
        // while the feed lives on.
        QObject::connect(feed, &ChangeFeed::callsChanged, owner, refresh);
        QObject::connect(feed, &ChangeFeed::connectionLost, owner, [log, status] {
            log(connectionLostText());
            status->showLost(connectionLostText());
        });
        // What the others wrote meanwhile was announced to nobody: read the lists again.
        QObject::connect(feed, &ChangeFeed::reconnected, owner, [log, refresh, status] {
            log(reconnectedText());
            status->showRegained();
            refresh();
        });
        // Passes the full set of others' work from claims->others(), not just what changed, each
        // time it changes.
        QObject::connect(claims, &CallClaims::othersChanged, owner, [window, owner, claims] {
            if (window.showCallWorkers)
                window.showCallWorkers(owner, callWorkerTexts(claims->others()));
        });
        // Called after othersChanged is connected, so any othersChanged it leads to already
        // reaches this window.
        claims->greet();
    };
}

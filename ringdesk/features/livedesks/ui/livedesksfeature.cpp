#include "ringdesk/features/livedesks/ui/livedesksfeature.h"

#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/livedesks/changefeed.h"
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

void LiveDesksFeature::install(DeskFeatureContext& context)
{
    TdmTele& dm = context.dm;
    auto* feed = new ChangeFeed(dm, &dm);
    const DeskWindowAccess window = context.window;
    const auto opened = context.main.windowOpened;
    context.main.windowOpened = [&dm, feed, window, opened](QWidget* owner) {
        if (opened)
            opened(owner);
        if (CallRecords* records = window.callRecords ? window.callRecords(owner) : nullptr)
            records->onFeedbackConflict = [owner](const CallFeedback& mine, const CallFeedback& theirs) {
                return askFeedbackConflict(owner, mine, theirs);
            };
        QString error;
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
        QObject::connect(feed, &ChangeFeed::callsChanged, owner, refresh);
        QObject::connect(feed, &ChangeFeed::connectionLost, owner, [log] { log(connectionLostText()); });
        // What the others wrote meanwhile was announced to nobody: read the lists again.
        QObject::connect(feed, &ChangeFeed::reconnected, owner, [log, refresh] {
            log(reconnectedText());
            refresh();
        });
    };
}

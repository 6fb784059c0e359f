// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/ui/noticetexts.h"

#include "common/tranlang.h"

NoticeTexts translatedNoticeTexts()
{
    // Each field's default text is the fallback that TranText returns when the language file lacks
    // the key.
    NoticeTexts texts;
    texts.unknownCaller = TranText(QStringLiteral("NoticeUnknownCaller"), texts.unknownCaller);
    texts.unanswered = TranText(QStringLiteral("NoticeUnanswered"), texts.unanswered);
    texts.open = TranText(QStringLiteral("NoticeOpen"), texts.open);
    texts.callBack = TranText(QStringLiteral("NoticeCallBack"), texts.callBack);
    return texts;
}

QString unhandledToolTip(const QString& title, int count)
{
    // Zero or negative counts give the bare title. ("ringdesk", 2) gives the title, a newline and
    // the formatted line with 2 put in for %s.
    if (count <= 0)
        return title;
    return title + u'\n' +
           TranFormat(QStringLiteral("UnhandledToday_Fm"), QStringLiteral("今天未处理来电: %s"), {QString::number(count)});
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/notifications/noticesender.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// A logged call as its notification names it.
struct NotifiedCall {
    QString callId;  // the call log's ID; empty when calls are not kept
    QString number;
    QDateTime time;
    QString name;     // the caller's contact, empty when unknown
    QString company;
};

// The texts of the notifications, Chinese by default; the feature fills them from the language file.
struct NoticeTexts {
    QString unknownCaller = QStringLiteral("未知来电");
    QString unanswered = QStringLiteral("未处理来电");
    QString open = QStringLiteral("打开");
    QString callBack = QStringLiteral("回拨");
};

// What is sent for a call: the incoming notice, or the one that stays when the call was not handled.
DesktopNotice incomingCallNotice(const NotifiedCall& call, const NoticeTexts& texts, bool withActions);
DesktopNotice unansweredCallNotice(const NotifiedCall& call, const NoticeTexts& texts, bool withActions);

// Raises a notification for each logged call and, when the call is not handled within the show time,
// replaces it by one that stays. Knows no window and no D-Bus: it talks to a NoticeSender.
class CallNotifier : public QObject {
    Q_OBJECT
public:
    explicit CallNotifier(NoticeSender& sender, QObject* parent = nullptr);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setShowTime(int ms) { m_showTimeMs = ms; }
    void setTexts(const NoticeTexts& texts) { m_texts = texts; }
    void setApplication(const QString& desktopEntry, const QString& icon);

    void callLogged(const NotifiedCall& call);
    // The call was marked handled (or unmarked: nothing changes then).
    void callHandled(const QString& callId, bool done);

    // Asked when the show time ends; a call handled elsewhere (the call list, another desk) counts.
    std::function<bool(const QString& callId)> isHandled;
    std::function<void(const QString& callId)> openCall;  // "打开"
    std::function<void(const QString& callId, const QString& number)> callBack;  // "回拨"

private:
    struct Pending {
        NotifiedCall call;
        uint noticeId = 0;
        QTimer* timer = nullptr;
    };
    static QString keyOf(const NotifiedCall& call);
    void showTimeOver(const QString& key);
    void actionInvoked(uint id, const QString& action);
    void send(Pending& pending, DesktopNotice notice);

    NoticeSender& m_sender;
    NoticeTexts m_texts;
    QString m_desktopEntry;
    QString m_icon;
    bool m_enabled = true;
    int m_showTimeMs = 60000;
    QHash<QString, Pending> m_calls;  // by call
};

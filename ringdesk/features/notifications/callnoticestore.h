// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/notifications/callnotifier.h"

#include <QDate>
#include <QString>

class TdmTele;

// The notifications' questions to the database, with bound values only.
class CallNoticeStore {
public:
    explicit CallNoticeStore(TdmTele& dm) : m_dm(dm) {}

    // The setting "来电桌面通知" in the client's settings section (State); on by default.
    static constexpr const char* kEnabledIdent = "来电桌面通知";
    bool enabled();
    void setEnabled(bool enabled);

    // The call as logged at that time text (the call log's answer), with its caller's contact: the
    // lowest ID among the contacts of the number. Without a stored row the ID stays empty.
    NotifiedCall loggedCall(const QString& number, const QDateTime& callTime, const QString& storedTime);
    bool isHandled(const QString& callId);
    // The calls of that day not marked handled; -1 when the database cannot tell.
    int unhandledOn(const QDate& day);

private:
    TdmTele& m_dm;
};

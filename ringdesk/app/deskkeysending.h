// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/clientsessionpolicy.h"
#include "platform/keysender.h"

#include <QString>

#include <functional>
#include <memory>

class KeyboardSending;
class TdmTele;

// The client's keyboard sending: digits keyed on the telephone (SendDTMFByKeyboard, optionally
// encoded) and, when SendTeleNoByKeyboard is on, the number of each incoming call of the box, typed
// into the window that has the keyboard focus.
class DeskKeySending {
public:
    // notice: a line for the log memo (key sending not available here).
    DeskKeySending(TdmTele& dm, std::function<void(const QString&)> notice,
                   std::unique_ptr<platform::KeySender> sender = {});
    ~DeskKeySending();

    // Types the text: each character with its key, "Invalid KeyName" for one the keyboard map lacks.
    void TypeText(const QString& text);

    // The box session's policy with the typing attached (the digit sender and, if chosen, the
    // caller's number before the call is shown).
    std::unique_ptr<boxlink::ClientSessionPolicy> makePolicy(boxlink::ClientSessionOptions options);

    // The text typed for a call's number (prefix + number + suffix), empty when it is not typed.
    QString callerNumberText(const QString& number) const;

private:
    TdmTele& m_dm;
    std::function<void(const QString&)> m_notice;
    std::unique_ptr<platform::KeySender> m_sender;
    std::unique_ptr<KeyboardSending> m_digits;
};

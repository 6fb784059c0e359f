// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/deskkeysending.h"

#include "common/tranlang.h"
#include "platform/keysender.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/keyboardsending.h"

#include <QCoreApplication>

namespace {

// The client's policy, which types the caller's number before the window shows the call, so that
// it reaches the program the user was working in.
class TypingSessionPolicy : public boxlink::ClientSessionPolicy {
public:
    TypingSessionPolicy(Options options, DeskKeySending& keys) : ClientSessionPolicy(options), m_keys(keys) {}

    void deliverCall(boxlink::TTeleComport& session, const boxlink::BoxCall& call) override
    {
        const QString text = m_keys.callerNumberText(call.number);
        // An empty text (typing off, or no number) skips the keys, but the call is still delivered
        // by the base policy.
        if (!text.isEmpty())
            m_keys.TypeText(text);
        ClientSessionPolicy::deliverCall(session, call);
    }

private:
    DeskKeySending& m_keys;
};

}  // namespace

DeskKeySending::DeskKeySending(TdmTele& dm, std::function<void(const QString&)> notice,
                               std::unique_ptr<platform::KeySender> sender)
    : m_dm(dm), m_notice(std::move(notice)), m_sender(std::move(sender))
{
    // With neither keyboard option on, no sender is made: TypeText then returns at once, and
    // makePolicy hands on a null digit sender.
    if (!m_dm.SendDTMFByKeyboard && !m_dm.SendTeleNoByKeyboard)
        return;
    // A sender passed in is kept; only a missing one is created for this platform.
    if (!m_sender)
        m_sender = platform::createKeySender();
    m_sender->invalidKey = [](char32_t) {
        TranMsgBoxCaption(QStringLiteral("InvalidKeyName"), QStringLiteral("Invalid KeyName"),
                          QStringLiteral("SendKeysCaption"), MB_OK, QStringLiteral("SendKeys"));
    };
    // Our own windows handle each key before the next one is sent.
    m_sender->pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    // The digit sender exists only with SendDTMFByKeyboard. It gets the encode flag, prefix and
    // suffix from the settings and types its result through TypeText.
    if (m_dm.SendDTMFByKeyboard) {
        KeyboardSending::Settings s;
        s.encode = m_dm.SendDTMF_Encode;
        s.prefix = m_dm.SendPassword_Pre;
        s.suffix = m_dm.SendPassword_Suf;
        m_digits = std::make_unique<KeyboardSending>(s, [this](const QString& text) { TypeText(text); });
    }
    // An unusable sender is reported once here and again on each later attempt to type.
    if (!m_sender->available() && m_notice)
        m_notice(QString::fromStdString(m_sender->unavailableReason()));
}

DeskKeySending::~DeskKeySending() = default;

void DeskKeySending::TypeText(const QString& text)
{
    if (!m_sender)
        return;
    if (!m_sender->available()) {
        if (m_notice)
            m_notice(QString::fromStdString(m_sender->unavailableReason()));
        return;
    }
    // The text goes out as UTF-32 code points, so a character outside the Basic Multilingual Plane
    // is one key, not two surrogate halves.
    const QList<uint> ucs4 = text.toUcs4();
    m_sender->SendKeyString(std::u32string(ucs4.begin(), ucs4.end()), true);
}

QString DeskKeySending::callerNumberText(const QString& number) const
{
    if (!m_dm.SendTeleNoByKeyboard || number.isEmpty())
        return QString();
    // For example, with prefix "T" and suffix "#", the number 5551234 is typed as T5551234#.
    return m_dm.SendTeleNo_Pre + number + m_dm.SendTeleNo_Suf;
}

std::unique_ptr<boxlink::ClientSessionPolicy>
DeskKeySending::makePolicy(boxlink::ClientSessionOptions options)
{
    // The digit sender is only lent to the policy: it stays owned here, so this object must
    // outlive the policy.
    options.digitSender = m_digits.get();
    return std::make_unique<TypingSessionPolicy>(options, *this);
}

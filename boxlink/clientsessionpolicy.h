// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionpolicy.h"

namespace boxlink {

class DigitSender;

// The client settings its session reads.
struct ClientSessionOptions {
    DigitSender* digitSender = nullptr;
    bool useComputerTime = false;     // calls carry the PC's clock, not the box's date
    bool sendDtmfByKeyboard = false;  // keyed digits are typed, not delivered
};

// ringdesk's box session: each call, port status line and USB change goes to the owner as a value
// (the call also stays in LastText and LastTime).
class ClientSessionPolicy : public BoxSessionPolicy {
public:
    using Options = ClientSessionOptions;

    explicit ClientSessionPolicy(Options options = {}) : m_options(options) {}

    AcceptanceRules acceptanceRules() const override;
    PortRules portRules() const override;
    QDateTime callTime(const std::string& dateText, const QDateTime& now) const override;
    void beforeDelivery(const BoxRecord& record) override;
    void typeDigits(const QString& digits) override;
    void deliverCall(TTeleComport& session, const BoxCall& call) override;
    void afterOpen(TTeleComport& session) override;
    void afterClose(TTeleComport& session) override;
    bool selectsUsb(const QString& storedName) const override;
    void usbChanged(TTeleComport& session) override;

private:
    void portStatus(TTeleComport& session, const QString& key, const QString& def);

    Options m_options;
};

}  // namespace boxlink

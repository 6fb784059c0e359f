// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/clientsessionpolicy.h"

#include "boxlink/boxsessionhooks.h"
#include "boxlink/portname.h"
#include "boxlink/telecomport.h"

#include <QCoreApplication>

namespace boxlink {

AcceptanceRules ClientSessionPolicy::acceptanceRules() const
{
    // Any checksummed record with a number, however short; a damaged one only with digits alone.
    return {.trustChecksummed = true,
            .dotsInDamagedNumber = false,
            .sendDtmfByKeyboard = m_options.sendDtmfByKeyboard};
}

PortRules ClientSessionPolicy::portRules() const
{
    // The desk reads up to eight USB boxes and releases them all when it ends.
    return {.usbBoxes = UsbBoxes::UpToEight, .closeUsbWithPort = true, .openAfterSetup = true, .closeUsbAtEnd = true};
}

QDateTime ClientSessionPolicy::callTime(const std::string& dateText, const QDateTime& now) const
{
    return m_options.useComputerTime ? now : boxCallTime(dateText, now);
}

void ClientSessionPolicy::beforeDelivery(const BoxRecord& record)
{
    // The client lets waiting window messages run before a good record, as its window system did.
    if (record.checksumOk)
        QCoreApplication::processEvents();
}

void ClientSessionPolicy::typeDigits(const QString& digits)
{
    if (m_options.digitSender)
        m_options.digitSender->sendDigits(digits);
}

void ClientSessionPolicy::deliverCall(TTeleComport& session, const BoxCall& call)
{
    session.LastTime = call.time;
    session.LastText = call.number;
    if (session.OwnerWindow)
        session.OwnerWindow->boxCall(call);
}

void ClientSessionPolicy::portStatus(TTeleComport& session, const QString& key, const QString& def)
{
    session.LastText =
        session.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + session.translate(key, def);
    if (session.OwnerWindow)
        session.OwnerWindow->boxPortState(session.LastText);
}

void ClientSessionPolicy::afterOpen(TTeleComport& session)
{
    portStatus(session, QStringLiteral("OpenComport"), QStringLiteral("打开通讯端口"));
}

void ClientSessionPolicy::afterClose(TTeleComport& session)
{
    portStatus(session, QStringLiteral("CloseComport"), QStringLiteral("关闭通讯端口"));
}

bool ClientSessionPolicy::selectsUsb(const QString& storedName) const
{
    return storedName == QLatin1String(kUsbPortName);  // exactly, unlike the service
}

void ClientSessionPolicy::usbChanged(TTeleComport& session)
{
    if (session.OwnerWindow)
        session.OwnerWindow->boxUsbChanged();
}

}  // namespace boxlink

#include "boxlink/clientsessionpolicy.h"

#include "boxlink/boxsessionhooks.h"
#include "boxlink/portname.h"
#include "boxlink/telecomport.h"

#include <QCoreApplication>

namespace boxlink {

Acceptance ClientSessionPolicy::accept(const BoxRecord& record) const
{
    return acceptRecord(record, BoxProgram::Client, AcceptanceOptions{m_options.sendDtmfByKeyboard});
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

void ClientSessionPolicy::deliverCall(TTeleComport& session, const QString& number, const QDateTime& time)
{
    session.LastTime = time;
    session.LastText = number;
    if (session.OwnerWindow)
        session.OwnerWindow->boxCall(number, time);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/servicesessionpolicy.h"

#include "boxlink/boxsessionhooks.h"
#include "boxlink/portname.h"
#include "boxlink/telecomport.h"
#include "netproto/callannouncement.h"
#include "ringwatch/sharedcallarea.h"

ServiceSessionPolicy::ServiceSessionPolicy(SharedCallArea& area, boxlink::WindowNotifier* notifier,
                                           boxlink::CallAnnouncer* announcer)
    : m_area(area), m_notifier(notifier), m_announcer(announcer)
{
}

void ServiceSessionPolicy::deliverCall(boxlink::TTeleComport& session, const boxlink::BoxCall& call)
{
    const QString& number = call.number;
    const QDateTime& time = call.time;
    // The area comes first, so the count includes this call: with two queued, the notice says 3.
    const int count = m_area.addCall(number, time);
    if (m_announcer) {
        // SendNoAuto chooses the full announcement with number and time; otherwise only the queue
        // count is sent.
        m_announcer->sendToAll(session.SendNoAuto ? callannouncement::announcement(number, time)
                                                  : callannouncement::callCountNotice(count));
    }
    // The listener also gets the name and keyed digits from the box record, which the area and the
    // TCP notice do not carry.
    if (m_listener)
        m_listener(AnnouncedCall{number, time, call.name, call.keyedDigits});
    // Read at the moment of sending: a window may have registered since the last call.
    const int32_t handle = m_area.clientHandle();
    // Only a positive handle is notified here, while usbChanged notifies any non-zero one.
    if (m_notifier && handle > 0) {
        m_notifier->notify(handle, boxlink::kNoticeCall);
    }
}

void ServiceSessionPolicy::afterOpen(boxlink::TTeleComport&)
{
    // -1 marks the port open and 0 closed, as SharedCallArea defines.
    m_area.setComportState(-1);
}

void ServiceSessionPolicy::afterClose(boxlink::TTeleComport&)
{
    m_area.setComportState(0);
}

bool ServiceSessionPolicy::selectsUsb(const QString& storedName) const
{
    // The stored port name alone decides whether the session uses USB.
    return boxlink::isUsbPortName(storedName);
}

void ServiceSessionPolicy::usbChanged(boxlink::TTeleComport& session)
{
    // After a USB change the stored state follows UsbOpen.
    m_area.setComportState(session.UsbOpen() ? -1 : 0);
    // Sent to whatever handle is stored; a zero handle receives nothing.
    const int32_t handle = m_area.clientHandle();
    if (m_notifier && handle != 0) {
        m_notifier->notify(handle, boxlink::kNoticeUsbChange);
    }
}

void ServiceSessionPolicy::portState(int32_t state)
{
    m_area.setComportState(state);
}

void ServiceSessionPolicy::portNumber(int32_t number)
{
    m_area.setComPort(number);
}

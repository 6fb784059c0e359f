// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionpolicy.h"
#include "ringwatch/announcedcall.h"

#include <functional>

class SharedCallArea;

namespace boxlink {
class CallAnnouncer;
class WindowNotifier;
}  // namespace boxlink

// ringwatch's box session: each call goes into the shared call area, then to every TCP client (and
// to the call listener), then as notice 100 to the client window registered in the area. The port
// state is kept in the area.
class ServiceSessionPolicy : public boxlink::BoxSessionPolicy {
public:
    // notifier and announcer may be null (nobody to tell).
    ServiceSessionPolicy(SharedCallArea& area, boxlink::WindowNotifier* notifier,
                         boxlink::CallAnnouncer* announcer);

    // Hears every announced call with the name and kind the box record gave (the NCID port).
    void setCallListener(std::function<void(const AnnouncedCall&)> listener)
    {
        m_listener = std::move(listener);
    }

    void deliverCall(boxlink::TTeleComport& session, const boxlink::BoxCall& call) override;
    void afterOpen(boxlink::TTeleComport& session) override;
    void afterClose(boxlink::TTeleComport& session) override;
    bool selectsUsb(const QString& storedName) const override;
    void usbChanged(boxlink::TTeleComport& session) override;
    void portState(int32_t state) override;
    void portNumber(int32_t number) override;

private:
    SharedCallArea& m_area;
    boxlink::WindowNotifier* m_notifier;
    boxlink::CallAnnouncer* m_announcer;
    std::function<void(const AnnouncedCall&)> m_listener;
};

#pragma once

#include "boxlink/boxsessionpolicy.h"

class SharedCallArea;

namespace boxlink {
class CallAnnouncer;
class WindowNotifier;
}  // namespace boxlink

// ringwatch's box session: each call goes into the shared call area, then to every TCP client, then
// as notice 100 to the client window registered in the area. The port state is kept in the area.
class ServiceSessionPolicy : public boxlink::BoxSessionPolicy {
public:
    // notifier and announcer may be null (nobody to tell).
    ServiceSessionPolicy(SharedCallArea& area, boxlink::WindowNotifier* notifier,
                         boxlink::CallAnnouncer* announcer);

    boxlink::BoxProgram program() const override { return boxlink::BoxProgram::Service; }
    void deliverCall(boxlink::TTeleComport& session, const QString& number, const QDateTime& time) override;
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
};

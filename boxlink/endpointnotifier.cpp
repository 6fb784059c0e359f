// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/endpointnotifier.h"

#include "platform/windowmessage.h"

namespace boxlink {

void EndpointNotifier::notify(int32_t handle, int code)
{
    // A zero handle names no window, so nothing is sent.
    if (handle == 0)
        return;
    // The code travels as lParam, and m_timeoutMs bounds how long the send waits for the receiver.
    platform::sendMessage(static_cast<platform::WindowHandle>(handle), platform::WM_USER, 0, code, m_timeoutMs);
}

}  // namespace boxlink

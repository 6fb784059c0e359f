// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"

namespace boxlink {

// Notices through the window endpoints: WM_USER with wParam 0, synchronously, to a window of this
// or another process. A handle nobody listens on receives nothing. With a time limit, a receiver
// that does not answer in time (a hung or stopped process) is given up on, so the sender goes on
// hearing calls; timeoutMs < 0 waits without limit.
class EndpointNotifier : public WindowNotifier {
public:
    explicit EndpointNotifier(int timeoutMs = -1) : m_timeoutMs(timeoutMs) {}
    void notify(int32_t handle, int code) override;

private:
    int m_timeoutMs;
};

}  // namespace boxlink

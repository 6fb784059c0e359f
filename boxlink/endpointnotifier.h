#pragma once

#include "boxlink/boxsessionhooks.h"

namespace boxlink {

// Notices through the window endpoints: WM_USER with wParam 0, synchronously, to a window of this
// or another process. A handle nobody listens on receives nothing.
class EndpointNotifier : public WindowNotifier {
public:
    void notify(int32_t handle, int code) override;
};

}  // namespace boxlink

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/controlrequest.h"

#include "ringshare/callresult.h"
#include "platform/windowmessage.h"

#include <cstdlib>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Handles carry the owner's process id (pid x 256 + counter). A window of this process is served
// by the event loop of the process's main thread; sending to it from that very thread through its
// socket could never be answered.
bool wouldDeadlock(uint32_t handle)
{
    const auto pid = static_cast<uint32_t>(::getpid());
    return handle / 256 == pid && static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

}  // namespace

bool deliverControlRequest(int32_t serverHandle, int code, std::chrono::milliseconds noServerWait)
{
    if (serverHandle == 0) {
        std::this_thread::sleep_for(noServerWait);
        callresult::setLastError(kNoServiceWindow);
        return false;
    }
    const auto handle = static_cast<uint32_t>(serverHandle);
    if (wouldDeadlock(handle)) {
        callresult::setLastError(
            "the service window runs on the calling thread; send the request from another thread");
        return false;
    }
    const platform::SendResult sent = platform::sendMessage(handle, platform::WM_USER, 0, code);
    if (!sent.delivered()) {
        callresult::setLastError(kNoServiceWindow);
        return false;
    }
    return true;
}

bool deliverControlRequest(int32_t serverHandle, int code)
{
    return deliverControlRequest(serverHandle, code, noServiceWait());
}

std::chrono::milliseconds noServiceWait()
{
    if (const char* text = std::getenv("RINGSUITE_NO_SERVICE_WAIT_MS"); text && *text) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end == '\0' && ms >= 0 && ms <= 60000)
            return std::chrono::milliseconds(ms);
    }
    return std::chrono::milliseconds(500);
}

#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Window endpoints, the sending side (plain C++, no Qt: ringshare uses it).
//
// A window that registers gets a positive 32-bit handle (process id x 256 + a counter). Sending
// (message, wParam, lParam) to a handle is synchronous: the call returns only after the receiver
// handled the message on its main thread, with the receiver's result. A handle of this process is
// served by a direct call of its handler; a handle of another process through the Unix socket
// "wnd-<handle>" in the runtime folder.
namespace platform {

constexpr uint32_t WM_USER = 0x0400;

using WindowHandle = uint32_t;
using MessageHandler = std::function<intptr_t(uint32_t message, intptr_t wParam, intptr_t lParam)>;

enum class SendStatus {
    Delivered,     // the receiver handled the message; result is its answer
    NoReceiver,    // nobody listens on that handle (0 included): not delivered, returned at once
    ReceiverDied,  // the receiver went away before it answered
    TimedOut,      // no answer within the time given; the receiver may still handle it later
};

struct SendResult {
    SendStatus status = SendStatus::NoReceiver;
    intptr_t result = 0;
    bool delivered() const { return status == SendStatus::Delivered; }
};

// Blocks until the receiver answered or is gone. timeoutMs < 0 waits without limit. Sent from the
// main thread to a handle of this process, the handler runs at once by a direct call; from any
// other thread it goes through the socket, so the handler still runs on the main thread.
SendResult sendMessage(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam,
                       int timeoutMs = -1);

// Process-local registry used by the receiving side; a handle registered here is served by a
// direct call when this process sends to it.
WindowHandle allocateWindowHandle();
void registerLocalHandler(WindowHandle handle, MessageHandler handler);
void unregisterLocalHandler(WindowHandle handle);

// Path of the socket of a handle in the runtime folder.
std::string endpointSocketPath(WindowHandle handle);

}  // namespace platform

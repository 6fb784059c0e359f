// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// While the main thread waits for another process's answer it goes on serving messages sent to
// the windows of its own process, as a waiting sender does on Windows; so two programs that send
// to each other at the same moment both get their answers instead of waiting for each other
// forever. The receiving side installs the hook: `descriptors` lists what to watch for incoming
// messages, `serve` handles whatever is waiting without blocking. An empty hook removes it.
struct IncomingMessageHook {
    std::function<std::vector<int>()> descriptors;
    std::function<void()> serve;
};
void setIncomingMessageHook(IncomingMessageHook hook);

// Path of the socket of a handle in the runtime folder.
std::string endpointSocketPath(WindowHandle handle);

// Removes the sockets that processes which are gone (killed, crashed) left in the runtime folder;
// those of living processes and of this one stay. The first window of a process calls it.
void removeStaleEndpoints();

}  // namespace platform

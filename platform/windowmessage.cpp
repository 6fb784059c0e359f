// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowmessage.h"
#include "platform/paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_registryMutex;
std::map<WindowHandle, MessageHandler> g_handlers;
uint32_t g_nextCounter = 1;
IncomingMessageHook g_incomingHook;  // main thread only

bool onMainThread()
{
    return ::syscall(SYS_gettid) == ::getpid();
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline; -1 when there is none.
int remainingMs(bool hasDeadline, Clock::time_point deadline)
{
    if (!hasDeadline)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string endpointSocketPath(WindowHandle handle)
{
    return runtimeDir() + "/wnd-" + std::to_string(handle);
}

void removeStaleEndpoints()
{
    std::string dir;
    try {
        dir = runtimeDir();
    } catch (const std::exception&) {
        return;  // no runtime folder, nothing left in it
    }
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    const auto self = static_cast<uint32_t>(::getpid());
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.rfind("wnd-", 0) != 0 || name.size() == 4 ||
            name.find_first_not_of("0123456789", 4) != std::string::npos)
            continue;
        const unsigned long long handle = std::strtoull(name.c_str() + 4, nullptr, 10);
        if (handle > 0xFFFFFFFFull)
            continue;
        const auto pid = static_cast<uint32_t>(handle / 256);
        // This process's own stay (an earlier life of its id is replaced when a window listens).
        if (pid == self || (pid != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)))
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(folder);
}

WindowHandle allocateWindowHandle()
{
    std::lock_guard lock(g_registryMutex);
    const auto base = static_cast<uint32_t>(::getpid()) * 256u;
    for (int tries = 0; tries < 256; ++tries) {
        WindowHandle h = base + (g_nextCounter & 0xFF);
        g_nextCounter = (g_nextCounter + 1) & 0xFF;
        if (h != 0 && !g_handlers.contains(h))
            return h;
    }
    return 0;  // all 256 handles of this process are in use
}

void registerLocalHandler(WindowHandle handle, MessageHandler handler)
{
    std::lock_guard lock(g_registryMutex);
    g_handlers[handle] = std::move(handler);
}

void setIncomingMessageHook(IncomingMessageHook hook)
{
    g_incomingHook = std::move(hook);
}

void unregisterLocalHandler(WindowHandle handle)
{
    std::lock_guard lock(g_registryMutex);
    g_handlers.erase(handle);
}

SendResult sendMessage(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam, int timeoutMs)
{
    SendResult res;
    if (handle == 0)
        return res;

    if (onMainThread()) {
        MessageHandler local;
        {
            std::lock_guard lock(g_registryMutex);
            if (auto it = g_handlers.find(handle); it != g_handlers.end())
                local = it->second;  // a copy: the handler may unregister itself while it runs
        }
        if (local) {
            res.status = SendStatus::Delivered;
            res.result = local(message, wParam, lParam);
            return res;
        }
    }

    const bool hasDeadline = timeoutMs >= 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(hasDeadline ? timeoutMs : 0);

    std::string path;
    try {
        path = endpointSocketPath(handle);
    } catch (const std::exception&) {
        return res;  // no usable runtime folder: nobody can listen
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return res;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.get() < 0)
        return res;
    int rc;
    do {
        rc = ::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return res;  // ENOENT: never registered; ECONNREFUSED: its owner is gone

    // Request: message, wParam, lParam as three signed 64-bit numbers in host order (both ends
    // run on this machine). Answer: the result as one signed 64-bit number.
    int64_t request[3] = {static_cast<int64_t>(message), static_cast<int64_t>(wParam),
                          static_cast<int64_t>(lParam)};
    const auto* out = reinterpret_cast<const char*>(request);
    size_t outLeft = sizeof request;
    while (outLeft > 0) {
        ssize_t n = ::send(sock.get(), out, outLeft, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            res.status = SendStatus::ReceiverDied;
            return res;
        }
        out += n;
        outLeft -= static_cast<size_t>(n);
    }

    // A copy: serving may install or remove the hook.
    const IncomingMessageHook hook = onMainThread() ? g_incomingHook : IncomingMessageHook{};
    const bool serveIncoming = hook.descriptors && hook.serve;
    int64_t answer = 0;
    auto* in = reinterpret_cast<char*>(&answer);
    size_t inLeft = sizeof answer;
    while (inLeft > 0) {
        std::vector<pollfd> fds{{sock.get(), POLLIN, 0}};
        if (serveIncoming) {
            for (int fd : hook.descriptors()) {
                if (fd >= 0)
                    fds.push_back({fd, POLLIN, 0});
            }
        }
        int pr = ::poll(fds.data(), fds.size(), remainingMs(hasDeadline, deadline));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr == 0) {
            res.status = SendStatus::TimedOut;
            return res;
        }
        if (pr > 0 && fds[0].revents == 0) {
            // Only a message for one of our own windows: handle it, then wait on.
            hook.serve();
            continue;
        }
        ssize_t n = pr < 0 ? -1 : ::recv(sock.get(), in, inLeft, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            res.status = SendStatus::ReceiverDied;  // EOF or reset: the receiver is gone
            return res;
        }
        in += n;
        inLeft -= static_cast<size_t>(n);
    }
    res.status = SendStatus::Delivered;
    res.result = static_cast<intptr_t>(answer);
    return res;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the window-endpoint and lock tests. Usage: endpoint_peer FILE [LOCKNAME]
// Registers a window endpoint (after taking the lock LOCKNAME, publishing its handle there), prints
// the handle on a line of its own and serves messages:
//   WM_USER+1  appends "w=<wParam> l=<lParam>" to FILE, then answers wParam + lParam
//   WM_USER+2  appends "hang" to FILE and never answers (the test kills this process)
//   WM_USER+3  quits, answering 7
//   WM_USER+4  waits wParam milliseconds, then answers 4
//   WM_USER+5  sends WM_USER+6 with lParam to the window wParam, answers its result + 1
// With LOCKNAME held elsewhere it prints "busy" and exits with status 3.
#include "platform/instancelock.h"
#include "platform/windowendpoint.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

void appendLine(const char* file, const std::string& line)
{
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const char* file = argv[1];

    std::unique_ptr<InstanceLock> lock;
    if (argc >= 3) {
        lock = std::make_unique<InstanceLock>(argv[2]);
        if (!lock->tryAcquire()) {
            std::printf("busy\n");
            return 3;
        }
    }

    WindowEndpoint endpoint([&](uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
        switch (message) {
        case WM_USER + 1:
            appendLine(file, "w=" + std::to_string(wParam) + " l=" + std::to_string(lParam));
            return wParam + lParam;
        case WM_USER + 2:
            appendLine(file, "hang");
            for (;;)
                ::pause();
        case WM_USER + 4:
            ::usleep(static_cast<useconds_t>(wParam) * 1000);
            return 4;
        case WM_USER + 5: {
            SendResult r = sendMessage(static_cast<WindowHandle>(wParam), WM_USER + 6, 0, lParam, 10000);
            return r.delivered() ? r.result + 1 : -static_cast<intptr_t>(r.status);
        }
        case WM_USER + 3:
            QCoreApplication::quit();
            return 7;
        default:
            return -1;
        }
    });
    if (lock)
        lock->publishHandle(endpoint.handle());
    std::printf("%u\n", endpoint.handle());
    std::fflush(stdout);
    return app.exec();
}

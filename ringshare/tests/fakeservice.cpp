// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the listening service: registers a window endpoint as the server window of the
// shared call area and answers control requests 10 to 31 by changing the fields, as the service
// does. Each request is held a moment before the field changes, so a requester that read the field
// too early would see the old value. It prints one line per request before it answers, "ready
// <handle>" once registered, and ends when its standard input closes. With $FAKE_SERVICE_DIE_ON
// set to a code, it dies while handling that code.
#include "ringshare.h"
#include "platform/windowendpoint.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kHold = std::chrono::milliseconds(150);

void say(const char* format, auto... args)
{
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
}

intptr_t handleRequest(uint32_t message, intptr_t lParam)
{
    if (message != platform::WM_USER)
        return 0;
    const int code = static_cast<int>(lParam);
    if (const char* die = std::getenv("FAKE_SERVICE_DIE_ON"); die && std::atoi(die) == code)
        _exit(9);
    std::this_thread::sleep_for(kHold);
    switch (code) {
    case RINGSHARE_REQUEST_CLOSE_COMPORT:
        SetComportState(0);
        say("handled 10");
        break;
    case RINGSHARE_REQUEST_OPEN_COMPORT:
        SetComportState(-1);
        say("handled 11");
        break;
    case RINGSHARE_REQUEST_CHANGE_COMPORT:
        // COM0 is the USB box, which this stand-in does not have.
        SetComportState(ReadComPort() == 0 ? 0 : -1);
        say("handled 12 port %d", ReadComPort());
        break;
    case RINGSHARE_REQUEST_CLOSE_SOCKET:
        SetSocketState(0);
        say("handled 20");
        break;
    case RINGSHARE_REQUEST_OPEN_SOCKET:
        SetSocketState(-1);
        say("handled 21");
        break;
    case RINGSHARE_REQUEST_CHANGE_SOCKET_PORT:
        SetSocketState(ReadSocketPort() > 0 && ReadSocketPort() < 65536 ? -1 : 0);
        say("handled 22 port %d", ReadSocketPort());
        break;
    case RINGSHARE_REQUEST_DIAL:
        say("dial %s", ReadDialNo());
        break;
    case RINGSHARE_REQUEST_SHOW_VERSION:
        say("version");
        break;
    default:
        say("ignored %d", code);
        break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!OpenMapFile()) {
        say("cannot open the area: %s", GetShareLastError());
        return 1;
    }
    platform::WindowEndpoint window(
        [](uint32_t message, intptr_t, intptr_t lParam) { return handleRequest(message, lParam); });
    SetServerHandle(static_cast<int32_t>(window.handle()));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    say("ready %u", window.handle());
    const int rc = app.exec();
    SetServerHandle(0);
    CloseMapFile();
    return rc;
}

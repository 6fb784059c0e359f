// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/quitsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by every QuitSignals and the handler: [0] is the read end, [1] the write end; -1 until
// the first constructor creates the pipe, which later instances reuse.
int g_pipe[2] = {-1, -1};

void onSignal(int number)
{
    // errno is saved and restored so the interrupted code does not see a value changed by write.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // Only async-signal-safe work here: one byte into the pipe.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking, so a full pipe makes the handler's write fail instead of hanging, and
    // readPipe's loop ends once the pipe is drained; on failure m_notifier stays null and
    // installed() is false.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (m_notifier) {
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
    }
}

void QuitSignals::readPipe()
{
    char byte = 0;
    // Drains every byte: two signals before the notifier fires give two emits.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        emit quitRequested(static_cast<unsigned char>(byte));
    }
}

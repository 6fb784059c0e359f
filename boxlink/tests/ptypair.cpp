// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptypair.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    termios raw{};
    // Raw mode passes bytes unchanged, with no echo or line editing.
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    // On failure both descriptors are -1, so ok() is false and the destructor closes nothing.
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // The slave stays open here too so that the master never sees a hang-up between opens.
    m_slavePath = QString::fromLocal8Bit(name);
    // The master is non-blocking, so a read after poll returns EAGAIN instead of blocking.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Setting -1 keeps the destructor from closing the descriptor again.
    m_master = -1;
}

void PtyPair::writeMaster(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A failed or empty write ends the loop, leaving the rest unsent.
        if (n <= 0)
            break;
        done += n;
    }
}

QByteArray PtyPair::readMaster(int ms, int want)
{
    QByteArray got;
    QDeadlineTimer deadline(ms);
    // With want below zero it reads until the deadline. Otherwise it stops once at least want
    // bytes came, and it may return more, since each read takes up to 512 bytes.
    while (!deadline.hasExpired() && (want < 0 || got.size() < want)) {
        pollfd p{m_master, POLLIN, 0};
        // poll waits at most the time left, and a timeout or error ends the read.
        if (::poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            break;
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        else if (n < 0 && errno != EAGAIN)
            break;
    }
    return got;
}

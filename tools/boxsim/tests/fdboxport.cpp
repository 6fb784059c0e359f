// SPDX-License-Identifier: GPL-3.0-or-later
#include "fdboxport.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace boxtest {

// Closes the device only if open() stored a descriptor; m_fd stays -1 until then, and stays set
// when a later setup step in open() fails, so that descriptor is closed here too.
FdBoxPort::~FdBoxPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FdBoxPort::open(const std::string& path)
{
    // O_NOCTTY stops the device from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of any program started later with exec.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios raw{};
    if (tcgetattr(m_fd, &raw) != 0)
        return false;
    // Raw mode turns off echo, line buffering and character translation, so bytes pass through
    // unchanged; the speed is 9600 in both directions.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    return tcsetattr(m_fd, TCSANOW, &raw) == 0;
}

bool FdBoxPort::write(boxlink::ByteView bytes)
{
    std::size_t done = 0;
    // A short write resumes at `done` until every byte is sent, and an interrupted call is
    // retried; zero or another error gives false.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t FdBoxPort::bytesWaiting()
{
    int n = 0;
    // FIONREAD gives the count of bytes queued for reading; a failed query reports 0, the same as
    // an empty queue.
    if (ioctl(m_fd, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::size_t>(n);
}

boxlink::Bytes FdBoxPort::read(std::size_t maxBytes)
{
    boxlink::Bytes out(maxBytes);
    const ssize_t n = ::read(m_fd, out.data(), out.size());
    // The buffer is cut to what arrived, so an error or end of stream returns an empty result.
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

void FdBoxPort::wait(std::chrono::milliseconds timeout)
{
    // A plain sleep: bytes wait in the terminal's queue until they are read.
    pollfd none{-1, 0, 0};
    ::poll(&none, 1, static_cast<int>(timeout.count()));
}

boxlink::Bytes FdBoxPort::readSome(std::chrono::milliseconds timeout)
{
    pollfd p{m_fd, POLLIN, 0};
    // Zero from poll is a timeout and negative is an error; both return empty without reading.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return {};
    // Reads what is queued at that moment, up to 4096 bytes, so one call may return only part of a
    // longer burst.
    return read(4096);
}

} // namespace boxtest

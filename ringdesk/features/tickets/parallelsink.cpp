// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/parallelsink.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Opens the device anew for each delivery and writes one byte per call, retrying a call cut short
// by a signal (EINTR). The first byte the port does not take ends the whole delivery with NotReady
// and that errno; otherwise the default Status is returned.
BillSink::Status ParallelSink::deliver(const QList<QByteArray>& pieces)
{
    // There is no O_CREAT, so the device or file must already exist. O_NOCTTY keeps a tty from
    // becoming the controlling terminal.
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {Result::CannotOpen, errno};
    Status status;
    for (const QByteArray& piece : pieces) {
        for (const char c : piece) {
            ssize_t n;
            do
                n = ::write(fd, &c, 1);
            while (n < 0 && errno == EINTR);
            if (n != 1) {
                status = {Result::NotReady, errno};
                break;
            }
        }
        if (status.result != Result::Ok)
            break;
    }
    ::close(fd);
    return status;
}

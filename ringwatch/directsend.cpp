// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/directsend.h"

#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

bool canSendDirect(const QTcpSocket& socket)
{
    return socket.bytesToWrite() == 0 && socket.socketDescriptor() >= 0;
}

qint64 sendToSystem(int descriptor, const QByteArray& bytes)
{
    ssize_t n;
    do {
        n = ::send(descriptor, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return n;
    // The peer is gone (reset, or our side already shut): nothing can reach it any more, and the
    // socket learns of it from its read side as an ordinary disconnect.
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

qint64 keepUnsent(QTcpSocket& socket, const QByteArray& bytes, qint64 taken)
{
    if (taken < 0 || taken >= bytes.size())
        return 0;
    const QByteArray rest = taken == 0 ? bytes : bytes.mid(taken);
    socket.write(rest);
    return rest.size();
}

qint64 sendDirect(QTcpSocket& socket, const QByteArray& bytes)
{
    const qint64 taken = canSendDirect(socket) ? sendToSystem(int(socket.socketDescriptor()), bytes) : 0;
    return keepUnsent(socket, bytes, taken);
}

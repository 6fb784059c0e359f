#include "ringwatch/directsend.h"

#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

qint64 sendDirect(QTcpSocket& socket, const QByteArray& bytes)
{
    qint64 sent = 0;
    if (socket.bytesToWrite() == 0 && socket.socketDescriptor() >= 0) {
        ssize_t n;
        do {
            n = ::send(int(socket.socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            sent = n;
        // The peer is gone (reset, or our side already shut): nothing can reach it any more, and the
        // socket learns of it from its read side as an ordinary disconnect.
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;
    }
    if (sent == bytes.size())
        return 0;
    const QByteArray rest = sent == 0 ? bytes : bytes.mid(sent);
    socket.write(rest);
    return rest.size();
}

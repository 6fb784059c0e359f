#pragma once

#include <QByteArray>

class QTcpSocket;

// Hands bytes to a connected socket. When nothing of ours is still waiting in the socket's buffer
// they go straight to the system, which spares a broadcast to a thousand clients a buffer copy and a
// write notifier switched on and off per client; what the system does not take at once, and
// everything while older bytes wait, goes through the socket's buffer as usual, so the order holds.
// Bytes for a peer that is already gone are dropped. Returns how many bytes were left in the
// socket's buffer (0: all taken by the system, or dropped).
qint64 sendDirect(QTcpSocket& socket, const QByteArray& bytes);

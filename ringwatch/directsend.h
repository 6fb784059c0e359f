// SPDX-License-Identifier: GPL-3.0-or-later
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

// The two halves of sendDirect, for senders that reach the system from another thread.
// Whether bytes may go straight to the system now: nothing of ours waits in the socket's buffer.
bool canSendDirect(const QTcpSocket& socket);
// A non-blocking send on the descriptor (any thread): the bytes the system took, or -1 when the
// peer is gone.
qint64 sendToSystem(int descriptor, const QByteArray& bytes);
// Back on the socket's thread: what the system did not take goes through the socket's buffer;
// nothing when the peer is gone (taken -1). Returns the bytes left in the buffer.
qint64 keepUnsent(QTcpSocket& socket, const QByteArray& bytes, qint64 taken);

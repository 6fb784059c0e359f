// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/clientconnection.h"

#include "platform/codepage.h"
#include "ringwatch/directsend.h"

#include <QHostAddress>
#include <QTcpSocket>

using protocoltext::SocketFailure;

QString dottedAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return QHostAddress(v4).toString();
    }
    return address.toString();
}

std::optional<SocketFailure> classifySocketError(QAbstractSocket::SocketError error, qint64 unsentBytes)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // A peer that leaves is no fault, unless it leaves our texts unsent.
        if (unsentBytes > 0) {
            return SocketFailure::Send;
        }
        return std::nullopt;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        // A network failure or a timeout is put down to sending only while some of our bytes were
        // still held back; otherwise it is put down to receiving.
        return unsentBytes > 0 ? SocketFailure::Send : SocketFailure::Receive;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
        return SocketFailure::Connect;
    default:
        return SocketFailure::Other;
    }
}

// The address is taken once, from the peer at connection time. The socket becomes this object's
// child, so it is deleted along with the connection.
ClientConnection::ClientConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_socket(socket), m_address(dottedAddress(socket->peerAddress()))
{
    socket->setParent(this);
    // Texts are small and unframed; the pauses between records only keep them apart without Nagle.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A null peer address counts as unknown, so the address is left empty rather than holding the
    // null address's text.
    if (socket->peerAddress().isNull()) {
        m_address.clear();
    }
    m_pause.setSingleShot(true);
    // When a pause runs out, pump carries on with the outbox where it stopped.
    connect(&m_pause, &QTimer::timeout, this, &ClientConnection::pump);
    // Incoming bytes are converted from the wire's code page; a read that returns nothing emits no
    // text.
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        if (!bytes.isEmpty()) {
            emit textReceived(QString::fromStdString(platform::ansiToUtf8(bytes.toStdString())));
        }
    });
    // Whether the system held back some of our bytes the last time it was given any: the client
    // was not taking them.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { m_backlogged = m_socket->bytesToWrite() > 0; });
    connect(socket, &QTcpSocket::errorOccurred, this, &ClientConnection::onError);
    // On disconnect, whatever is still queued is dropped and a running pause is stopped, so the
    // timer never makes pump write to a socket that is gone.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_outbox.clear();
        m_pause.stop();
        emit disconnected();
    });
}

void ClientConnection::send(const QString& text, Options options)
{
    m_outbox.push_back({text, std::move(options), {}});
    pump();
}

void ClientConnection::broadcast(const QString& text, const QByteArray& bytes)
{
    Options options;
    options.broadcast = true;
    m_outbox.push_back({text, std::move(options), bytes});
    pump();
}

bool ClientConnection::readyForDirectBroadcast() const
{
    // A direct send bypasses the outbox. It is allowed only when nothing is queued or paused, no
    // graceful close is pending, the socket is connected and its buffer is empty; otherwise the
    // broadcast would overtake texts that were given earlier.
    return m_outbox.empty() && !m_pause.isActive() && !m_closeWhenIdle &&
           m_socket->state() == QAbstractSocket::ConnectedState && canSendDirect(*m_socket);
}

void ClientConnection::disconnectGracefully()
{
    m_closeWhenIdle = true;
    pump();
}

void ClientConnection::sendAtOnce(const QString& text)
{
    // Bypasses both the outbox and any running pause. A failure is reported as a non-broadcast
    // write.
    if (!write(text)) {
        emit writeFailed(text, false);
    }
}

void ClientConnection::closeNow()
{
    m_outbox.clear();
    m_pause.stop();
    m_closeWhenIdle = false;
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
    }
}

void ClientConnection::flush()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->flush();
    }
}

QByteArray ClientConnection::encode(const QString& text)
{
    return QByteArray::fromStdString(platform::utf8ToAnsi(text.toStdString()));
}

bool ClientConnection::writeBytes(const QByteArray& bytes)
{
    // When the socket is not connected nothing is written, and the caller reports a failed write.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // m_backlogged is true when sendDirect had to leave some bytes in the socket's buffer.
    m_backlogged = sendDirect(*m_socket, bytes) > 0;
    return true;
}

void ClientConnection::pump()
{
    // Writes items in order until one starts a pause; the timer then calls pump again. Example: A
    // with pauseAfterMs 500, then B: A is written and flushed, the timer starts, and B waits about
    // 500 ms. A failed item is reported, and the loop goes on with the next one.
    while (!m_outbox.empty() && !m_pause.isActive()) {
        Item item = std::move(m_outbox.front());
        m_outbox.pop_front();
        if (!(item.bytes.isEmpty() ? write(item.text) : writeBytes(item.bytes))) {
            emit writeFailed(item.text, item.options.broadcast);
            continue;
        }
        if (item.options.afterSent) {
            item.options.afterSent();
        }
        if (item.options.pauseAfterMs > 0) {
            // The flush hands A's bytes to the system before the pause starts, so the gap falls
            // between the texts on the wire.
            m_socket->flush();
            m_pause.start(item.options.pauseAfterMs);
        }
    }
    // A graceful close waits until the outbox is empty and no pause is running.
    if (m_closeWhenIdle && idle() && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
    }
}

void ClientConnection::onError(QAbstractSocket::SocketError error)
{
    // Texts written after the client had already gone were never held back by it: its leaving
    // is an ordinary disconnect. Only texts the system could not hand over count as unsent.
    if (const auto failure = classifySocketError(error, m_backlogged ? m_socket->bytesToWrite() : 0)) {
        emit failed(*failure);
    }
}

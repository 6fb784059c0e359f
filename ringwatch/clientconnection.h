// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "ringwatch/protocoltext.h"

class QTcpSocket;

// One client of the service's TCP server: its socket, its address as seen at connection time and
// its outbox. Texts go out in the order they were given; a text given with a pause holds back the
// next one for that long without blocking the event loop, so other clients and calls are served
// meanwhile.
class ClientConnection : public QObject {
    Q_OBJECT
public:
    explicit ClientConnection(QTcpSocket* socket, QObject* parent = nullptr);

    QTcpSocket* socket() const { return m_socket; }
    QString address() const { return m_address; }  // dotted IPv4, or the IPv6 text; "" if unknown

    struct Options {
        int pauseAfterMs = 0;
        bool broadcast = false;           // a failed write is a "Send Fail: " line
        std::function<void()> afterSent;  // runs once the bytes were handed to the socket
    };
    void send(const QString& text, Options options);
    void send(const QString& text) { send(text, Options{}); }
    // The same text to every client: encoded once by the caller (`bytes`), in the outbox's order.
    void broadcast(const QString& text, const QByteArray& bytes);
    // Nothing waits in the outbox or the socket's buffer: a broadcast may go straight to the system
    // from outside (FanOut), which then reports the bytes it left in the socket's buffer.
    bool readyForDirectBroadcast() const;
    void directBroadcastSent(qint64 leftInBuffer) { m_backlogged = leftInBuffer > 0; }
    static QByteArray encode(const QString& text);  // the wire's code page
    // Writes at once, ahead of anything still waiting in the outbox.
    void sendAtOnce(const QString& text);
    bool idle() const { return m_outbox.empty() && !m_pause.isActive(); }
    void disconnectGracefully();  // after what is queued has gone out
    void closeNow();              // drops the outbox; bytes already written still go out
    void flush();                 // hands written bytes to the system now, not at the next loop turn

signals:
    void textReceived(const QString& text);
    void writeFailed(const QString& text, bool broadcast);
    void failed(protocoltext::SocketFailure failure);
    void disconnected();

private:
    struct Item {
        QString text;
        Options options;
        QByteArray bytes;  // the text encoded, when the sender did it already
    };
    void pump();
    bool write(const QString& text) { return writeBytes(encode(text)); }
    bool writeBytes(const QByteArray& bytes);
    void onError(QAbstractSocket::SocketError error);

    QTcpSocket* m_socket;
    QString m_address;
    std::deque<Item> m_outbox;
    QTimer m_pause;
    bool m_closeWhenIdle = false;
    bool m_backlogged = false;  // the system took less than it was offered at the last write
};

// The dotted IPv4 text of an address (IPv4-mapped IPv6 included), else its own text.
QString dottedAddress(const class QHostAddress& address);

// Which log line a socket error deserves; nothing for an ordinary close by the peer. unsentBytes:
// our bytes that the system would not take from us (the client did not read them) when it failed.
std::optional<protocoltext::SocketFailure> classifySocketError(QAbstractSocket::SocketError error,
                                                               qint64 unsentBytes);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/codepage.h"
#include "testing/waitfor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Runs the event loop until cond holds or the time is up (testing/waitfor.h, with a default time).
inline bool waitUntil(const std::function<bool()>& cond, int ms = 3000)
{
    return waitFor(cond, ms);
}

// Lets the event loop run for a while (to see that nothing arrives).
inline void settle(int ms = 80)
{
    waitUntil([] { return false; }, ms);
}

// A plain blocking socket connected to the port on loopback, or -1: for clients that must leave in
// ways Qt does not offer (never reading, resetting). The caller closes it.
inline int plainLoopbackConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

inline int freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A protocol client on loopback that collects everything it receives.
class TcpClient {
public:
    explicit TcpClient(const QString& from = QStringLiteral("127.0.0.1"))
    {
        m_socket.bind(QHostAddress(from));
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_bytes += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_wasConnected = true; });
    }
    bool connectTo(int port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        // A refused client may be closed again before we look: having been connected is enough.
        return waitUntil([this] { return m_wasConnected; });
    }
    void send(const QString& text)
    {
        m_socket.write(QByteArray::fromStdString(platform::utf8ToAnsi(text.toStdString())));
        m_socket.flush();
    }
    QByteArray bytes() const { return m_bytes; }
    QString text() const { return QString::fromStdString(platform::ansiToUtf8(m_bytes.toStdString())); }
    void clear() { m_bytes.clear(); }
    bool waitForText(const QString& expected, int ms = 3000)
    {
        return waitUntil([&] { return text() == expected; }, ms);
    }
    bool waitForClose(int ms = 3000)
    {
        return waitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.disconnectFromHost(); }
    QTcpSocket* socket() { return &m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_bytes;
    bool m_wasConnected = false;
};

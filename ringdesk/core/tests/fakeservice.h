// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/codepage.h"
#include "testing/waitfor.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

// A stand-in for the listening service on loopback: it accepts one client, sends it bytes exactly
// as given and keeps what the client sent.
class FakeService {
public:
    FakeService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* c = m_server.nextPendingConnection()) {
                m_client = c;
                QObject::connect(c, &QTcpSocket::readyRead, [this, c] {
                    const QByteArray bytes = c->readAll();
                    m_received += QString::fromStdString(platform::ansiToUtf8(bytes.toStdString()));
                    m_messages << QString::fromStdString(platform::ansiToUtf8(bytes.toStdString()));
                    if (answer) {
                        const QString reply = answer(m_messages.last());
                        if (!reply.isEmpty())
                            sendText(reply);
                    }
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    bool waitForClient(int ms = 5000)
    {
        return waitFor([this] { return !m_client.isNull(); }, ms);
    }
    bool hasClient() const { return !m_client.isNull(); }
    void sendBytes(const QByteArray& bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }
    void sendText(const QString& text)
    {
        sendBytes(QByteArray::fromStdString(platform::utf8ToAnsi(text.toStdString())));
    }
    // Waits until the client's bytes arrived here and were read.
    bool waitForReceived(const QString& text, int ms = 5000)
    {
        return waitFor([&] { return m_received.contains(text); }, ms);
    }
    QString received() const { return m_received; }
    QStringList messages() const { return m_messages; }
    void clear()
    {
        m_received.clear();
        m_messages.clear();
    }
    void dropClient()
    {
        if (m_client)
            m_client->abort();
    }
    void close() { m_server.close(); }
    // An answer to every message, or empty for none.
    std::function<QString(const QString&)> answer;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QString m_received;
    QStringList m_messages;
};

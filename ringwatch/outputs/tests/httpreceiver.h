// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

// A web hook receiver on loopback: records each request (headers with lower-case names, body)
// and answers with `status`, or not at all while `hang` is set.
class HttpReceiver : public QObject {
public:
    struct Request {
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    // Listening on port 0 lets the system pick a free port; url() reads the chosen port back.
    HttpReceiver()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // Each connection gets its own heap buffer for partial reads, owned by the
                // socket's lifetime: it is deleted when the socket is destroyed.
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    *buffer += s->readAll();
                    // parse yields nothing until the headers and the whole body have arrived, so
                    // reads pile up until then; clearing afterwards lets a second request on the
                    // same connection start fresh.
                    if (const auto r = parse(*buffer)) {
                        buffer->clear();
                        requests << *r;
                        if (!hang) {
                            s->write("HTTP/1.1 " + QByteArray::number(status) +
                                     " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                            s->disconnectFromHost();
                        }
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/hook").arg(m_server.serverPort()); }

    int status = 200;
    bool hang = false;
    QList<Request> requests;

private:
    static std::optional<Request> parse(const QByteArray& data)
    {
        const int end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        Request r;
        const QList<QByteArray> lines = data.left(end).split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // A colon at position 0 or none at all means no header name, so such lines are
            // ignored.
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = r.headers.value("content-length").toInt();
        if (data.size() < end + 4 + length)
            return std::nullopt;
        r.body = data.mid(end + 4, length);
        return r;
    }

    QTcpServer m_server;
};

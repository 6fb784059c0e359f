#include "platform/windowendpoint.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

constexpr qint64 kRequestSize = 3 * sizeof(int64_t);

} // namespace

WindowEndpoint::WindowEndpoint(MessageHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    m_handle = allocateWindowHandle();
    if (m_handle == 0)
        return;
    // Senders on the main thread of this process call the handler directly.
    registerLocalHandler(m_handle, m_handler);

    QString path;
    try {
        path = QString::fromStdString(endpointSocketPath(m_handle));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window endpoint %u: %s\n", m_handle, e.what());
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A process that died with this handle (same pid, earlier life) leaves its socket file behind.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        std::fprintf(stderr, "window endpoint %u: cannot listen on %s: %s\n", m_handle,
                     path.toLocal8Bit().constData(), m_server->errorString().toLocal8Bit().constData());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowEndpoint::acceptConnections);
}

WindowEndpoint::~WindowEndpoint()
{
    if (m_handle != 0)
        unregisterLocalHandler(m_handle);
    if (m_server)
        m_server->close(); // removes the socket file; waiting senders see the end of the stream
}

void WindowEndpoint::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto busy = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, busy] {
            // The handler may run the event loop; a frame arriving meanwhile waits for this one.
            if (*busy)
                return;
            QPointer<QLocalSocket> guard(socket);
            QPointer<WindowEndpoint> self(this);
            while (guard && self && guard->bytesAvailable() >= kRequestSize) {
                int64_t request[3];
                if (guard->read(reinterpret_cast<char*>(request), kRequestSize) != kRequestSize)
                    break;
                *busy = true;
                MessageHandler handler = m_handler;
                int64_t answer =
                    handler ? handler(static_cast<uint32_t>(request[0]), static_cast<intptr_t>(request[1]),
                                      static_cast<intptr_t>(request[2]))
                            : 0;
                *busy = false;
                if (!guard)
                    break;
                guard->write(reinterpret_cast<const char*>(&answer), sizeof answer);
                guard->flush();
            }
        });
        if (socket->bytesAvailable() >= kRequestSize)
            QMetaObject::invokeMethod(socket, &QLocalSocket::readyRead, Qt::QueuedConnection);
    }
}

} // namespace platform

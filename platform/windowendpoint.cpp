// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowendpoint.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

constexpr qint64 kRequestSize = 3 * sizeof(int64_t);

// The live endpoints of this process (main thread only), for serving while a send waits.
std::vector<WindowEndpoint*> g_endpoints;

}  // namespace

WindowEndpoint::WindowEndpoint(MessageHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    // Killed processes leave their sockets behind; the first window of a process clears them away.
    static std::once_flag swept;
    std::call_once(swept, removeStaleEndpoints);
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
    g_endpoints.push_back(this);
    installHook();
}

WindowEndpoint::~WindowEndpoint()
{
    std::erase(g_endpoints, this);
    if (g_endpoints.empty())
        setIncomingMessageHook({});
    if (m_handle != 0)
        unregisterLocalHandler(m_handle);
    if (m_server)
        m_server->close();  // removes the socket file; waiting senders see the end of the stream
}

void WindowEndpoint::installHook()
{
    IncomingMessageHook hook;
    hook.descriptors = [] {
        std::vector<int> fds;
        for (const WindowEndpoint* e : g_endpoints)
            e->appendDescriptors(fds);
        return fds;
    };
    hook.serve = [] {
        std::vector<QPointer<WindowEndpoint>> endpoints(g_endpoints.begin(), g_endpoints.end());
        for (const auto& e : endpoints) {
            if (e)
                e->serveWaiting();
        }
    };
    setIncomingMessageHook(std::move(hook));
}

void WindowEndpoint::appendDescriptors(std::vector<int>& fds) const
{
    if (!m_server || !m_server->isListening())
        return;
    fds.push_back(static_cast<int>(m_server->socketDescriptor()));
    for (const QLocalSocket* s : m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
        if (s->state() == QLocalSocket::ConnectedState && !m_busy.contains(const_cast<QLocalSocket*>(s)))
            fds.push_back(static_cast<int>(s->socketDescriptor()));
    }
}

void WindowEndpoint::serveWaiting()
{
    if (!m_server || !m_server->isListening())
        return;
    QPointer<WindowEndpoint> self(this);
    bool timedOut = false;
    m_server->waitForNewConnection(0, &timedOut);  // accepts and announces what is pending
    if (!self)
        return;
    const auto sockets = m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<QLocalSocket>> guarded(sockets.begin(), sockets.end());
    for (const auto& s : guarded) {
        if (!self)
            return;
        if (s && s->state() == QLocalSocket::ConnectedState && !m_busy.contains(s.data()))
            s->waitForReadyRead(0);  // reads what arrived; readyRead then handles it
    }
}

void WindowEndpoint::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        if (socket->bytesAvailable() >= kRequestSize)
            readRequests(socket);
    }
}

void WindowEndpoint::readRequests(QLocalSocket* socket)
{
    // The handler may run the event loop; a frame arriving meanwhile waits for this one.
    if (m_busy.contains(socket))
        return;
    QPointer<QLocalSocket> guard(socket);
    QPointer<WindowEndpoint> self(this);
    while (guard && self && guard->bytesAvailable() >= kRequestSize) {
        int64_t request[3];
        if (guard->read(reinterpret_cast<char*>(request), kRequestSize) != kRequestSize)
            break;
        MessageHandler handler = m_handler;  // a copy: the handler may destroy this endpoint
        m_busy.insert(socket);
        int64_t answer = handler
                             ? handler(static_cast<uint32_t>(request[0]), static_cast<intptr_t>(request[1]),
                                       static_cast<intptr_t>(request[2]))
                             : 0;
        if (self)
            m_busy.remove(socket);
        if (!guard)
            break;
        guard->write(reinterpret_cast<const char*>(&answer), sizeof answer);
        guard->flush();
    }
}

}  // namespace platform

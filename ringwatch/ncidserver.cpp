// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ncidserver.h"

#include "netproto/tcpport.h"
#include "ringwatch/callqueue.h"
#include "ringwatch/clientconnection.h"
#include "ringwatch/directsend.h"
#include "ringwatch/logsink.h"
#include "ringwatch/ncidtext.h"
#include "ringwatch/protocoltext.h"
#include "ringwatch/servicesettings.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Clients send only keep-alives and GOODBYE; a longer line is no line of the protocol.
constexpr qsizetype kMaxLineBytes = 1024;

}  // namespace

// The socket pointer turns null once Qt deletes the socket, which send and read test before use.
struct NcidServer::Client {
    QPointer<QTcpSocket> socket;
    QByteArray pending;  // the unfinished line
};

NcidServer::NcidServer(CallQueue& queue, QObject* parent) : QObject(parent), m_queue(queue) {}

NcidServer::~NcidServer()
{
    // Aborts every client and schedules its deletion before the listener goes.
    stop();
}

NcidServer::Settings NcidServer::settingsFrom(const ServiceSettings& service)
{
    Settings s;
    s.port = service.ncidPort;
    // A blank or all-space line id becomes "-"; otherwise surrounding spaces are cut.
    s.lineId = service.ncidLineId.trimmed().isEmpty() ? QStringLiteral("-") : service.ncidLineId.trimmed();
    s.allowedClients = service.clientAddress;
    return s;
}

void NcidServer::start(const Settings& settings)
{
    // The same settings while listening return early and keep connected clients; any change drops
    // every client, and a port of 0 or less leaves the server off with the new settings stored.
    if (isListening() && settings == m_settings)
        return;
    stop();
    m_settings = settings;
    if (settings.port <= 0)
        return;
    if (!netproto::isTcpPort(settings.port)) {
        log(QStringLiteral("NcidPort %1 is no TCP port").arg(settings.port));
        return;
    }
    // The listener is kept only once listen succeeds, so a failed bind leaves isListening() false
    // and port() 0.
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::Any, static_cast<quint16>(settings.port))) {
        log(QStringLiteral("Listen Fail: NcidPort %1: %2").arg(settings.port).arg(server->errorString()));
        return;
    }
    connect(server.get(), &QTcpServer::newConnection, this, &NcidServer::acceptPending);
    m_server = std::move(server);
}

void NcidServer::stop()
{
    for (const auto& client : m_clients) {
        if (client->socket) {
            // Disconnecting first keeps abort's disconnected signal from calling drop while the
            // list is walked.
            client->socket->disconnect(this);
            client->socket->abort();
            client->socket->deleteLater();
        }
    }
    m_clients.clear();
    m_server.reset();
}

bool NcidServer::isListening() const
{
    return m_server && m_server->isListening();
}

int NcidServer::port() const
{
    return isListening() ? m_server->serverPort() : 0;
}

void NcidServer::announce(const AnnouncedCall& call)
{
    if (m_clients.empty())
        return;
    // Encoded once for every client.
    const QByteArray line = ncidtext::announcement(call, m_settings.lineId);
    // A client dropped on the way leaves the list: walk a copy of the sockets. A dropped socket is
    // only deleted later, and it is no longer connected then.
    std::vector<QTcpSocket*> sockets;
    std::vector<QTcpSocket*> idle;  // straight to the system, many at a time
    sockets.reserve(m_clients.size());
    for (const auto& client : m_clients) {
        QTcpSocket* s = client->socket;
        (s->state() == QAbstractSocket::ConnectedState && canSendDirect(*s) ? idle : sockets).push_back(s);
    }
    m_fanOut.send(idle, line);
    for (QTcpSocket* socket : sockets)
        send(socket, line);
}

void NcidServer::acceptPending()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const QString address = dottedAddress(socket->peerAddress());
        if (!protocoltext::isClientAllowed(m_settings.allowedClients, address)) {
            log(QStringLiteral("NCID: %1 refused").arg(address));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // LowDelayOption turns off Nagle's algorithm, so short announcement lines leave at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        Client& added = *client;
        m_clients.push_back(std::move(client));
        // The Client reference stays valid because m_clients owns it through a unique_ptr, so
        // growing the vector does not move it; drop disconnects the socket before erasing it, so
        // this lambda never runs on an erased Client.
        connect(socket, &QTcpSocket::readyRead, this, [this, &added] { read(added); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });

        std::vector<QueuedCall> queued;
        // Each queued call still readable is replayed in the greeting, so a new client sees the
        // calls already waiting.
        for (int i = 0; i < m_queue.count(); ++i) {
            if (const auto call = m_queue.read(i))
                queued.push_back(*call);
        }
        send(added.socket, ncidtext::startup(QStringLiteral(RINGSUITE_VERSION), queued, m_settings.lineId));
    }
}

void NcidServer::read(Client& client)
{
    QTcpSocket* socket = client.socket;
    while (socket && socket->bytesAvailable() > 0) {
        // Reads up to 4096 bytes a pass and splits off every complete line; only GOODBYE acts, and
        // any other line is ignored.
        client.pending += socket->read(4096);
        qsizetype end;
        while ((end = client.pending.indexOf('\n')) >= 0) {
            const QByteArray line = client.pending.left(end);
            client.pending.remove(0, end + 1);
            if (ncidtext::parseClientLine(line) == ncidtext::ClientLine::Goodbye) {
                socket->disconnectFromHost();
                return;
            }
        }
        // Example: 1500 bytes with no newline exceed 1024 and are thrown away; whatever follows
        // counts as the start of a new line.
        if (client.pending.size() > kMaxLineBytes)
            client.pending.clear();
    }
}

void NcidServer::send(QTcpSocket* socket, const QByteArray& bytes)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Example: with 250 KiB still queued, an 8 KiB line makes 258 KiB, above the 256 KiB limit, so
    // the client is cut off.
    if (socket->bytesToWrite() + bytes.size() > kMaxUnsentBytes) {
        log(QStringLiteral("NCID: %1 dropped, it does not read").arg(dottedAddress(socket->peerAddress())));
        socket->abort();
        drop(socket);  // abort() may already have dropped it through its disconnected signal
        return;
    }
    sendDirect(*socket, bytes);
}

void NcidServer::drop(QTcpSocket* socket)
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [socket](const auto& c) { return c->socket == socket; });
    // Unknown sockets return here, which makes a second drop of the same socket harmless.
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

void NcidServer::log(const QString& line)
{
    // Without setLog the line is discarded.
    if (m_log)
        m_log->addLine(line);
}

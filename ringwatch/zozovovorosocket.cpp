// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/zozovovorosocket.h"

#include "common/inifile.h"
#include "netproto/callannouncement.h"
#include "netproto/replies.h"
#include "ringwatch/boxcontrol.h"
#include "ringwatch/clientconnection.h"
#include "ringwatch/logsink.h"
#include "ringwatch/servicesettings.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

using protocoltext::SocketFailure;
namespace reply = netproto::reply;

namespace {

constexpr int kGreetedConnections = 5;  // later connections are served but not greeted
constexpr int kRecordPauseMs = 10;      // keeps records of a multi-record reply apart at the client

}  // namespace

TZozoVovoroSocket::TZozoVovoroSocket(CallQueue& queue, BoxControl& box, QObject* parent)
    : QObject(parent), m_queue(queue), m_box(box), m_clock([] { return QDateTime::currentDateTime(); }),
      m_server(new QTcpServer(this))
{
    connectServer();
}

void TZozoVovoroSocket::connectServer()
{
    connect(m_server, &QTcpServer::newConnection, this, &TZozoVovoroSocket::ClientConnect);
    connect(m_server, &QTcpServer::acceptError, this, [this] { ClientError(SocketFailure::Other); });
}

TZozoVovoroSocket::~TZozoVovoroSocket()
{
    // The connections die with us; their last signals must not reach a half-destroyed server.
    for (ClientConnection* c : findChildren<ClientConnection*>(Qt::FindDirectChildrenOnly)) {
        disconnect(c, nullptr, this, nullptr);
    }
}

bool TZozoVovoroSocket::isListening() const
{
    return m_server->isListening();
}

QStringList TZozoVovoroSocket::connectionAddresses() const
{
    QStringList list;
    for (const ClientConnection* c : m_connections) {
        list << c->address();
    }
    return list;
}

void TZozoVovoroSocket::StartListen()
{
    m_allowedClients = ServiceSettings::readClientAddress();
    closeServer();
    const int configured = ServiceSettings::readSocketPort(m_port);
    if (netproto::isTcpPort(configured)) {
        m_port = configured;
    } else {
        logStamped(QStringLiteral("SocketPort %1 is no TCP port, %2 kept").arg(configured).arg(m_port), " ");
    }
    listen();
    publishState();
}

void TZozoVovoroSocket::StopListen()
{
    closeServer();
    m_queue.setSocketState(false);
    emit listeningChanged(false);
}

bool TZozoVovoroSocket::ChangeListenPort(int port, const std::function<void()>& whenListening)
{
    if (!netproto::isTcpPort(port)) {
        // A control request carries whatever number another program wrote into the area; cut to 16
        // bits it would be served on one port and published and stored as another.
        logStamped(QStringLiteral("SocketPort %1 is no TCP port, %2 kept").arg(port).arg(m_port), " ");
        publishState();
        return false;
    }
    if (port == m_port && isListening()) {
        // Served there already: no client is dropped for nothing.
        if (whenListening) {
            whenListening();
        }
        publishState();
        return true;
    }
    if (isListening()) {
        // The new port first: one that cannot be served (in use, not allowed) must leave the
        // service, its clients and the stored setting as they were.
        auto* next = new QTcpServer(this);
        if (!next->listen(QHostAddress::Any, static_cast<quint16>(port))) {
            logStamped(QStringLiteral("Listen Fail: port %1: %2").arg(port).arg(next->errorString()), " ");
            delete next;
            logStamped(QStringLiteral("SocketPort %1 kept").arg(m_port), " ");
            publishState();
            return false;
        }
        if (whenListening) {
            whenListening();
        }
        // Stored and published before the old listener closes: a client that sees its connection
        // close finds the new port in place.
        storePort(port);
        closeServer();  // the old listener and every client on it
        m_server->deleteLater();
        m_server = next;
        connectServer();
        publishState();
        return true;
    }
    if (whenListening) {
        whenListening();
    }
    storePort(port);
    return true;
}

void TZozoVovoroSocket::storePort(int port)
{
    m_port = port;
    try {
        ServiceSettings::writeSocketPort(port);
    } catch (const IniWriteError& e) {
        logStamped(QString::fromStdString(e.what()), " ");
    }
    publishState();
}

void TZozoVovoroSocket::SendToAll(const QString& text)
{
    const std::vector<ClientConnection*> connections = m_connections;
    const QByteArray bytes = ClientConnection::encode(text);
    // Idle clients (nearly all) get the bytes straight from the system, many at a time; the others
    // in their outbox's order.
    std::vector<ClientConnection*> idle;
    std::vector<QTcpSocket*> sockets;
    for (ClientConnection* c : connections) {
        if (c->readyForDirectBroadcast()) {
            idle.push_back(c);
            sockets.push_back(c->socket());
        } else {
            c->broadcast(text, bytes);
        }
    }
    const std::vector<qint64> left = m_fanOut.send(sockets, bytes);
    for (std::size_t i = 0; i < idle.size(); ++i) {
        idle[i]->directBroadcastSent(left[i]);
    }
    // A call is announced to the network before the local client window is told of it (which
    // blocks until that window handled it): the bytes must not wait for the next loop turn.
    for (ClientConnection* c : connections) {
        c->flush();
    }
}

bool TZozoVovoroSocket::listen()
{
    if (m_server->listen(QHostAddress::Any, static_cast<quint16>(m_port))) {
        return true;
    }
    logStamped(QStringLiteral("Listen Fail: port %1: %2").arg(m_port).arg(m_server->errorString()), " ");
    return false;
}

void TZozoVovoroSocket::closeServer()
{
    m_server->close();
    // The list empties at once; each connection still logs its "Disconnect" when it is gone.
    const std::vector<ClientConnection*> connections = std::exchange(m_connections, {});
    for (ClientConnection* c : connections) {
        c->closeNow();
    }
}

void TZozoVovoroSocket::publishState()
{
    m_queue.setSocketState(isListening());
    m_queue.setSocketPort(m_port);
    emit listeningChanged(isListening());
}

void TZozoVovoroSocket::ClientConnect()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new ClientConnection(socket, this);
        m_connections.push_back(connection);
        connect(connection, &ClientConnection::textReceived, this,
                [this, connection](const QString& text) { ClientRead(connection, text); });
        connect(connection, &ClientConnection::writeFailed, this,
                [this](const QString& text, bool broadcast) {
                    if (broadcast) {
                        log(QStringLiteral("Send Fail: ") + text);
                    } else {
                        ClientError(SocketFailure::Send);
                    }
                });
        connect(connection, &ClientConnection::failed, this, &TZozoVovoroSocket::ClientError);
        connect(connection, &ClientConnection::disconnected, this,
                [this, connection] { ClientDisconnect(connection); });

        const QString address = connection->address();
        if (!protocoltext::isClientAllowed(m_allowedClients, address)) {
            // Out of the list at once, as a closed connection would be; it still logs "Disconnect".
            m_connections.pop_back();
            connection->send(reply::kIllegalConnection);
            connection->disconnectGracefully();
            continue;
        }
        const int open = connectionCount();
        if (open > kGreetedConnections) {
            continue;
        }
        const int queued = m_queue.count();
        ClientConnection::Options options;
        options.pauseAfterMs = queued > 0 ? kRecordPauseMs : 0;
        connection->send(netproto::greeting(address, open), options);
        logStamped(address + QStringLiteral(" Connect..."), "  ");
        if (queued > 0) {
            connection->send(callannouncement::callCountNotice(queued - 1));
        }
    }
}

void TZozoVovoroSocket::ClientDisconnect(ClientConnection* connection)
{
    logStamped(connection->address() + QStringLiteral(" Disconnect"), "  ");
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it != m_connections.end()) {
        m_connections.erase(it);
    }
    connection->deleteLater();
}

void TZozoVovoroSocket::ClientError(SocketFailure failure)
{
    logStamped(protocoltext::failureText(failure), " ");
}

void TZozoVovoroSocket::ClientRead(ClientConnection* connection, const QString& text)
{
    execute(connection, text, parseClientCommand(text));
}

void TZozoVovoroSocket::execute(ClientConnection* c, const QString& received, const ClientCommand& command)
{
    switch (command.kind) {
    case CommandKind::Unknown:
        c->send(reply::kUnknownMessage);
        break;
    case CommandKind::BadArgument:
        // A client's typing error must not stall the service: no reply, a log line.
        logStamped(c->address() + QStringLiteral(" \"") + received.trimmed() + QStringLiteral("\": ") +
                       command.error,
                   " ");
        break;
    case CommandKind::GetPort:
        c->send(m_box.portName());
        break;
    case CommandKind::GetVersion:
        if (m_queue.serverHandle() > 0) {
            const QPointer<ClientConnection> guard(c);
            const QString version = m_box.showBoxVersion();
            if (guard) {
                guard->send(version);
            }
        }
        break;
    case CommandKind::GetAll:
    case CommandKind::ReadAll: {
        std::vector<QueuedCall> calls;
        for (int i = 0; i < m_queue.count(); ++i) {
            if (auto call = m_queue.read(i)) {
                calls.push_back(*call);
            }
        }
        if (calls.empty()) {
            c->send(reply::kNone);
        } else {
            sendRecords(c, calls, false, command.kind == CommandKind::GetAll);
        }
        break;
    }
    case CommandKind::GetIndex:
        replyNumber(c, command.index, true);
        break;
    case CommandKind::GetOldest:
        replyNumber(c, 0, true);
        break;
    case CommandKind::ReadNewest:
        replyNumber(c, m_queue.count() - 1, false);
        break;
    case CommandKind::ReadIndex:
        replyNumber(c, command.index, false);
        break;
    case CommandKind::ReadSince: {
        std::vector<QueuedCall> calls;
        for (int i = 0; i < m_queue.count(); ++i) {
            auto call = m_queue.read(i);
            if (call && call->time > command.since) {
                calls.push_back(*call);
            }
        }
        sendRecords(c, calls, true, false);
        break;
    }
    case CommandKind::Dial:
        dial(c, command.text);
        break;
    case CommandKind::DelAll:
        m_queue.clear();
        break;
    case CommandKind::DelIndex:
        m_queue.remove(command.index);
        break;
    case CommandKind::DelOldest:
        m_queue.remove(0);
        break;
    case CommandKind::SetPort:
        if (m_box.setPortName(command.text)) {
            c->send(reply::kChangePortSuccessful);
        }
        break;
    case CommandKind::SetSocketPort: {
        // The reply goes out once the new port listens and before the old one closes, which
        // closes every connection on it, the requester's too.
        const QString changed = netproto::changeSocketPortTo(command.text);
        if (!ChangeListenPort(command.index, [c, changed] { c->sendAtOnce(changed); })) {
            c->send(reply::kChangeSocketPortFailure);
        }
        break;
    }
    case CommandKind::SetOther:
    case CommandKind::CountOther:
        break;
    case CommandKind::Add:
        m_queue.add(command.text, m_clock());
        break;
    case CommandKind::Count:
        c->send(netproto::tellNoCount(m_queue.count()));
        break;
    case CommandKind::ConnId:
        c->send(netproto::connectionId(indexOf(c)));
        break;
    case CommandKind::ConnCount:
        c->send(netproto::connectionCount(connectionCount()));
        break;
    case CommandKind::ConnReport:
        log(command.text);
        break;
    case CommandKind::ConnAddress:
        if (command.index >= 0 && command.index < connectionCount()) {
            c->send(m_connections[static_cast<size_t>(command.index)]->address());
        } else {
            c->send(reply::kNotConnect);
        }
        break;
    case CommandKind::Time:
        c->send(netproto::timeReply(m_clock()));
        break;
    case CommandKind::Open:
        if (m_box.isSerialOpen()) {
            c->send(reply::kOpenAlready);
        } else {
            openBox(c);
        }
        break;
    case CommandKind::Close:
        if (m_box.isSerialOpen()) {
            m_box.closeSerial();
            c->send(reply::kCloseSuccessful);
        } else {
            c->send(reply::kCloseAlready);
        }
        break;
    }
}

void TZozoVovoroSocket::sendRecords(ClientConnection* c, const std::vector<QueuedCall>& calls,
                                    bool announced, bool removeWhenSent)
{
    for (const QueuedCall& call : calls) {
        ClientConnection::Options options;
        options.pauseAfterMs = kRecordPauseMs;
        if (removeWhenSent) {
            // Only what was sent leaves the queue: a call that arrives meanwhile stays for the next read.
            options.afterSent = [this, call] { removeCall(call); };
        }
        c->send(announced ? callannouncement::announcement(call.number, call.time)
                          : callannouncement::callItem(call.number, call.time),
                options);
    }
}

void TZozoVovoroSocket::replyNumber(ClientConnection* c, int index, bool remove)
{
    const std::optional<QueuedCall> call = m_queue.read(index);
    if (!call) {
        c->send(reply::kNone);
        return;
    }
    ClientConnection::Options options;
    if (remove) {
        // The call leaves the queue once its number is with the socket: a client that is gone
        // before then leaves it for the next reader (a call read twice beats a lost one).
        options.afterSent = [this, taken = *call] { removeCall(taken); };
    }
    c->send(call->number, options);
}

void TZozoVovoroSocket::removeCall(const QueuedCall& call)
{
    // By what it is, not where it was: the queue may have moved since the reply was due.
    for (int i = 0; i < m_queue.count(); ++i) {
        if (m_queue.read(i) == call) {
            m_queue.remove(i);
            return;
        }
    }
}

void TZozoVovoroSocket::dial(ClientConnection* c, QString number)
{
    if (number.isEmpty()) {
        number = m_queue.dialNumber();
    }
    if (number.isEmpty() || number == reply::kNone) {
        c->send(reply::kErrorTeleNo);
        return;
    }
    const QPointer<ClientConnection> guard(c);
    const bool dialled = m_box.dialNumber(number);
    if (dialled) {
        m_queue.setDialNumber(number);
    }
    if (guard) {
        guard->send(dialled ? reply::kDialSuccessful : reply::kDialFailure);
    }
}

void TZozoVovoroSocket::openBox(ClientConnection* c)
{
    const bool opened = m_box.open();
    const QPointer<ClientConnection> guard(c);
    QTimer::singleShot(kRecordPauseMs, this, [this, guard, opened] {
        m_box.checkStoredCalls();
        if (guard) {
            guard->send(opened ? reply::kOpenSuccessful : reply::kOpenNotSuccessful);
        }
    });
}

void TZozoVovoroSocket::log(const QString& line)
{
    if (m_log) {
        m_log->addLine(line);
    }
}

void TZozoVovoroSocket::logStamped(const QString& text, const char* separator)
{
    if (m_log) {
        m_log->addLine(protocoltext::logPrefix(m_clock()) + QLatin1String(separator) + text);
    }
}

int TZozoVovoroSocket::indexOf(const ClientConnection* connection) const
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    return it == m_connections.end() ? -1 : static_cast<int>(it - m_connections.begin());
}

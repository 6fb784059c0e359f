// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include "boxlink/boxsessionhooks.h"
#include "ringwatch/callqueue.h"
#include "netproto/clientcommand.h"
#include "netproto/tcpport.h"
#include "ringwatch/fanout.h"
#include "ringwatch/protocoltext.h"

class QTcpServer;
class BoxControl;
class CallQueue;
class ClientConnection;
class LogSink;

// The listening service's TCP server: greets clients, announces calls to them and answers their
// text commands on behalf of the shared call queue and the box session. Runs on the main thread.
// The box session announces its calls through it (boxlink::CallAnnouncer).
class TZozoVovoroSocket : public QObject, public boxlink::CallAnnouncer {
    Q_OBJECT
public:
    TZozoVovoroSocket(CallQueue& queue, BoxControl& box, QObject* parent = nullptr);
    ~TZozoVovoroSocket() override;

    // The service's log; nullptr (the default) logs nothing.
    void setLog(LogSink* log) { m_log = log; }
    LogSink* Log() const { return m_log; }
    // Source of the current time (log prefixes, "time", "add"); tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Reads "ClientAddress" and "SocketPort" anew and (re)starts listening.
    void StartListen();
    void StopListen();
    // Moves the server to another port and remembers it in "SocketPort". A listening server
    // listens on the new port first, then runs whenListening, then closes the old listener with
    // every client on it. A port that is no TCP port or cannot be listened on changes nothing
    // (false, whenListening not run); the port the server listens on already changes nothing
    // either (true, whenListening run). A stopped server only remembers the port.
    bool ChangeListenPort(int port, const std::function<void()>& whenListening = {});
    // Sends the text to every connection in list order.
    void SendToAll(const QString& text);
    void sendToAll(const QString& text) override { SendToAll(text); }

    bool isListening() const;
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }  // used by the next StartListen without "SocketPort"
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    QStringList connectionAddresses() const;

signals:
    void listeningChanged(bool listening);

private:
    void storePort(int port);  // the served port: remembered, stored in the settings, published
    void ClientConnect();
    void ClientDisconnect(ClientConnection* connection);
    void ClientRead(ClientConnection* connection, const QString& text);
    void ClientError(protocoltext::SocketFailure failure);

    void execute(ClientConnection* connection, const QString& received, const ClientCommand& command);
    void sendRecords(ClientConnection* connection, const std::vector<QueuedCall>& calls,
                     bool announced, bool removeWhenSent);  // announced: "#" records
    void replyNumber(ClientConnection* connection, int index, bool remove);
    void removeCall(const QueuedCall& call);
    void dial(ClientConnection* connection, QString number);
    void openBox(ClientConnection* connection);

    void connectServer();
    bool listen();
    void closeServer();
    void publishState();
    void log(const QString& line);
    void logStamped(const QString& text, const char* separator);
    int indexOf(const ClientConnection* connection) const;

    CallQueue& m_queue;
    BoxControl& m_box;
    LogSink* m_log = nullptr;
    std::function<QDateTime()> m_clock;
    QTcpServer* m_server;
    int m_port = netproto::kDefaultPort;
    QString m_allowedClients;
    std::vector<ClientConnection*> m_connections;  // in order of arrival
    FanOut m_fanOut;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/announcedcall.h"
#include "ringwatch/fanout.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CallQueue;
class LogSink;
class QTcpServer;
class QTcpSocket;
struct ServiceSettings;

// The service's second TCP port: the same calls for clients of the Network Caller ID protocol.
// It only announces: nothing a client sends can change the queue, the box or the service.
class NcidServer : public QObject {
    Q_OBJECT
public:
    struct Settings {
        int port = 0;  // 0: off
        QString lineId = QStringLiteral("-");
        QString allowedClients;  // the native server's list
        bool operator==(const Settings&) const = default;
    };
    // A client that leaves this much of our text unread is dropped, so it cannot hold memory.
    static constexpr qint64 kMaxUnsentBytes = 256 * 1024;

    explicit NcidServer(CallQueue& queue, QObject* parent = nullptr);
    ~NcidServer() override;

    // The NCID port, its line id and the allowed clients of the service's settings.
    static Settings settingsFrom(const ServiceSettings& service);

    void setLog(LogSink* log) { m_log = log; }
    // Listens with these settings; the same settings as now keep the listener and its clients.
    void start(const Settings& settings);
    void stop();

    bool isListening() const;
    int port() const;
    int connectionCount() const { return static_cast<int>(m_clients.size()); }

    void announce(const AnnouncedCall& call);

private:
    struct Client;
    void acceptPending();
    void read(Client& client);
    void send(QTcpSocket* socket, const QByteArray& bytes);
    void drop(QTcpSocket* socket);
    void log(const QString& line);

    CallQueue& m_queue;
    LogSink* m_log = nullptr;
    Settings m_settings;
    std::unique_ptr<QTcpServer> m_server;
    std::vector<std::unique_ptr<Client>> m_clients;
    FanOut m_fanOut;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "netproto/tcpport.h"
#include "ringdesk/core/desklink.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

namespace callannouncement {
struct Piece;
}

namespace platform {
class ClockSetter;
}

// The client's link to the listening service (network mode): a TCP connection on the main thread
// that turns the service's call announcements into call codes for the main window, answers the
// service's connection check and sends requests.
class TTeleSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = netproto::kDefaultPort;

    // Create: address and port from section "System" of the settings file; no log list.
    explicit TTeleSocket(QObject* owner = nullptr);
    ~TTeleSocket() override;  // Destroy: disconnects

    QString Reply;       // the last reply or error text
    QString LastText;    // number of the last announced call
    QDateTime LastTime;  // its time

    // Where calls go, one by one; last is false for an earlier call of the same receive. Called
    // synchronously; LastText and LastTime also hold the call.
    using CallNotice = std::function<void(const DeskCall& call, bool last)>;
    void SetNotifyWindow(CallNotice notify) { m_notify = std::move(notify); }
    // The log list: inserts a line at its top. Empty: no log list.
    void SetLogLines(std::function<void(const QString& line)> insertLine) { m_log = std::move(insertLine); }
    // Sets the clock for SyncTime (not owned; null: SyncTime fails).
    void SetClockSetter(platform::ClockSetter* clock) { m_clock = clock; }

    // Digits and dots are an address used as is; any other text is a host name, looked up when
    // connecting.
    void SetServerAddress(const QString& address);
    QString serverAddress() const { return m_address; }
    bool addressIsNumeric() const { return m_numeric; }
    void SetServerPort(int port) { m_port = port; }
    int serverPort() const { return m_port; }

    bool active() const;  // connected
    bool connecting() const;
    void Connect();
    void Disconnect();

    // Active: sends the text as one message and returns the count sent; not active: -1.
    int SendCommand(const QString& text);
    // Sends the text and waits (letting events run) for the answer; empty when none came in time.
    QString Request(const QString& text);
    // Asks the service's time and sets the local clock to it.
    bool SyncTime();

    // Received text kept until its rest arrives (half an announcement, a character cut in two).
    bool holdsPartial() const { return !m_text.isEmpty() || !m_bytes.isEmpty(); }

    // The socket's events (public for tests).
    void SocketRead();
    void SocketError(QAbstractSocket::SocketError error);

signals:
    void stateChanged();

private:
    void letEventsRun();
    void handleText(const QString& text);
    bool actOn(const QList<callannouncement::Piece>& pieces);  // false: this object is gone
    void logRefused(const QString& key, const QString& def, const QString& item);
    static QString timePrefix();
    void logLine(const QString& line);
    void decodeArrived();

    QTcpSocket* m_socket;
    CallNotice m_notify;
    std::function<void(const QString&)> m_log;
    platform::ClockSetter* m_clock = nullptr;
    QString m_address;
    bool m_numeric = true;
    int m_port = kDefaultPort;
    bool m_reachedService = false;  // connected since the last Connect
    bool m_writeFailed = false;

    QByteArray m_bytes;           // received, not yet decoded (a character cut in two)
    QString m_text;               // decoded, not yet acted on (an announcement still arriving)
    bool m_stub = false;          // m_text is the beginning of an announcement
    bool m_droppingLine = false;  // an overlong line was dropped last and its rest may still come
    bool m_reading = false;
    bool m_awaitingReply = false;
};

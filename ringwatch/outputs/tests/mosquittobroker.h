// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private mosquitto broker on a free loopback port and a subscriber, for tests.
#include "ringwatch/tests/tcpclient.h"
#include "testing/waitfor.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <mosquitto.h>

#include <atomic>
#include <mutex>

namespace mqtttest {

// mosquitto with persistence, so that the subscriber's session and its queued messages outlive a
// restart.
class Broker {
public:
    // The port is chosen before the config is written. QString::arg fills the lowest marker first,
    // so port, dir and the anonymous flag go to %1, %2 and %3 in that call order, even though %3
    // comes first in the text.
    explicit Broker(const QString& dir, bool anonymous = true) : m_dir(dir), m_port(freeLoopbackPort())
    {
        QFile f(dir + QStringLiteral("/mosquitto.conf"));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous %3\npersistence true\n"
                               "persistence_location %2/\nuser root\nlog_dest none\n")
                    .arg(m_port)
                    .arg(dir)
                    .arg(anonymous ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8());
    }
    // A second listener that speaks TLS only, with this certificate and key (call before start()).
    int addTlsListener(const QString& certFile, const QString& keyFile)
    {
        // A second free port; the plain listener from the constructor stays, and the returned port
        // is the one clients must use for TLS.
        const int port = freeLoopbackPort();
        QFile f(m_dir + QStringLiteral("/mosquitto.conf"));
        f.open(QIODevice::Append);
        // arg(certFile, keyFile) fills %2 and %3, after %1 took the port.
        f.write(QStringLiteral("listener %1 127.0.0.1\ncertfile %2\nkeyfile %3\n").arg(port).arg(certFile, keyFile).toUtf8());
        return port;
    }
    ~Broker() { stop(); }
    bool start()
    {
        // The broker's error output goes to the test's own, its standard output is discarded.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_dir + QStringLiteral("/mosquitto.conf")});
        if (!m_process.waitForStarted(3000))
            return false;
        // A started process is not yet listening, so a TCP connect is tried, up to 100 ms each
        // time, until one succeeds or 5 s pass.
        return waitFor([this] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            return s.waitForConnected(100);
        }, 5000);
    }
    void stop()
    {
        // stop() may run twice, once from a test and once from the destructor; a stopped broker is
        // left alone.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();  // saves its persistence file on the way out
        // Waiting for the exit lets a later start() in the same directory find the saved state.
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }

private:
    QString m_dir;
    int m_port;
    QProcess m_process;
};

class Subscriber {
public:
    explicit Subscriber(int port)
    {
        // mosquitto_lib_init has to come before any other library call.
        mosquitto_lib_init();
        // A fixed client id with clean_session false makes the broker keep this subscription and
        // its queued messages under that id, across disconnects and, with persistence, across a
        // broker restart.
        m_mosq = mosquitto_new("ringsuite-test-subscriber", false, this);
        // A fixed 1 s reconnect delay with no backoff brings the subscriber back quickly after a
        // restart.
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        // Subscribing in the connect callback renews the subscription on every successful connect,
        // reconnects included, at QoS 1.
        mosquitto_connect_callback_set(m_mosq, [](struct mosquitto* m, void*, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, "ringsuite/#", 1);
        });
        // Set when the broker acknowledges the subscription; tests wait for it before anything is
        // published, so no message is missed.
        mosquitto_subscribe_callback_set(m_mosq, [](struct mosquitto*, void* self, int, int, const int*) {
            static_cast<Subscriber*>(self)->m_subscribed = true;
        });
        // Runs on the network thread started by mosquitto_loop_start, hence the mutex; each
        // message is stored as "topic payload".
        mosquitto_message_callback_set(m_mosq, [](struct mosquitto*, void* self, const struct mosquitto_message* m) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->m_mutex);
            s->m_received << QString::fromUtf8(m->topic) + QLatin1Char(' ') +
                                 QString::fromUtf8(static_cast<const char*>(m->payload), m->payloadlen);
        });
        mosquitto_connect(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
    }
    // Disconnect first, then the forced stop of the network thread, then destroy, so no callback
    // runs on a freed object.
    ~Subscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }
    bool subscribed() const { return m_subscribed; }
    QStringList received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    struct mosquitto* m_mosq;
    // Atomic because the network thread writes it while the test thread reads it.
    std::atomic<bool> m_subscribed{false};
    mutable std::mutex m_mutex;
    QStringList m_received;
};

}  // namespace mqtttest

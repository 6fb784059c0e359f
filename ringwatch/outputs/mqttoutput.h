// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/outputs/calloutput.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>

struct OutputSettings;
struct mosquitto;

// Publishes each call's JSON to an MQTT broker with QoS 1 (libmosquitto, on its own network
// thread, which reconnects with a growing delay). Calls that come while the broker is away wait in
// a bounded queue (the oldest dropped, with a log line) and go out in order once it is back. Keyed
// digits go to the topic's ".../dtmf" sibling instead. The password is never logged.
class MqttOutput : public QObject, public CallOutput {
    Q_OBJECT
public:
    struct Config {
        QString host;
        int port = 1883;
        QString topic;      // the calls' topic, "<line>" already filled in
        QString dtmfTopic;  // the same with its last level "dtmf"
        QString user;
        QString password;
        QString caFile;     // TLS when set
        bool retain = false;
        int queueLimit = 1000;
        int maxReconnectDelaySec = 30;

        static Config from(const OutputSettings& settings, const QString& line);
    };

    MqttOutput(const Config& config, OutputLog log, QObject* parent = nullptr);
    ~MqttOutput() override;

    void deliver(const OutputCall& call) override;

    // Messages handed to the broker and not yet acknowledged by it.
    int unacknowledged() const { return m_unacknowledged; }

private:
    struct Pending {
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
    };

    static void onConnect(struct mosquitto*, void* self, int rc);
    static void onDisconnect(struct mosquitto*, void* self, int rc);
    static void onPublish(struct mosquitto*, void* self, int mid);
    void connectFirst();
    void flush();
    void log(const QString& line) const;

    Config m_config;
    OutputLog m_log;
    struct mosquitto* m_mosq = nullptr;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_awayLogged{false};
    std::atomic<bool> m_refusedLogged{false};
    std::atomic<int> m_unacknowledged{0};
    bool m_loopStarted = false;
    int m_firstConnectDelayMs = 250;
    std::deque<Pending> m_queue;  // touched on the outputs' thread only
};

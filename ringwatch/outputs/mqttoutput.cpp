// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/mqttoutput.h"

#include "ringwatch/outputs/outputsettings.h"

#include <QTimer>

#include <mosquitto.h>

#include <mutex>

namespace {

void initLibraryOnce()
{
    static std::once_flag once;
    // call_once makes mosquitto_lib_init run once per process, however many MqttOutputs are made
    // and on whatever thread.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString dtmfSibling(const QString& topic)
{
    // Replaces the last level. "ringsuite/1/call" becomes "ringsuite/1/dtmf", and a topic with no
    // "/", such as "calls", becomes "calls/dtmf".
    const int slash = topic.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? topic : topic.left(slash)) + QStringLiteral("/dtmf");
}

}  // namespace

MqttOutput::Config MqttOutput::Config::from(const OutputSettings& s, const QString& line)
{
    Config c;
    c.host = s.mqttHost;
    c.port = s.mqttPort;
    c.topic = s.topicFor(line);
    c.dtmfTopic = dtmfSibling(c.topic);
    c.user = s.mqttUser;
    c.password = s.mqttPassword;
    c.caFile = s.mqttCaFile;
    c.retain = s.mqttRetain;
    // maxReconnectDelaySec is not taken from the settings, so it keeps its default of 30.
    c.queueLimit = s.mqttQueueLimit;
    return c;
}

MqttOutput::MqttOutput(const Config& config, OutputLog log, QObject* parent)
    : QObject(parent), m_config(config), m_log(std::move(log))
{
    // Covers a Config built by hand that leaves dtmfTopic empty.
    if (m_config.dtmfTopic.isEmpty())
        m_config.dtmfTopic = dtmfSibling(m_config.topic);
    initLibraryOnce();
    // `this` is the userdata, which comes back as `obj` in the static callbacks. If creation
    // fails, m_mosq stays null: flush() then never publishes, and deliver() only fills the queue
    // up to queueLimit.
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq) {
        log(QStringLiteral("MQTT: no client could be made"));
        return;
    }
    mosquitto_connect_callback_set(m_mosq, &MqttOutput::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttOutput::onDisconnect);
    // Once connected, the network thread retries after 1 s, doubling the delay (exponential on) up
    // to maxReconnectDelaySec.
    mosquitto_reconnect_delay_set(m_mosq, 1, static_cast<unsigned>(m_config.maxReconnectDelaySec), true);
    if (!m_config.user.isEmpty()) {
        mosquitto_username_pw_set(m_mosq, m_config.user.toUtf8().constData(),
                                  m_config.password.isEmpty() ? nullptr : m_config.password.toUtf8().constData());
    }
    if (!m_config.caFile.isEmpty()) {
        const int rc = mosquitto_tls_set(m_mosq, m_config.caFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr);
        // A failed TLS setup is only logged; the connection is still attempted.
        if (rc != MOSQ_ERR_SUCCESS)
            log(QStringLiteral("MQTT: CA file %1 not usable: %2").arg(m_config.caFile, QString::fromUtf8(mosquitto_strerror(rc))));
    }
    // Set before the first connect so that every acknowledgement reaches onPublish.
    mosquitto_publish_callback_set(m_mosq, &MqttOutput::onPublish);
    connectFirst();
}

void MqttOutput::connectFirst()
{
    // The network thread reconnects by itself only once a first connection was made: until then
    // a broker that refuses (not started yet) is tried again from here, each time later.
    const int rc = mosquitto_connect_async(m_mosq, m_config.host.toUtf8().constData(), m_config.port, 30);
    if (rc == MOSQ_ERR_SUCCESS) {
        // The loop is started only after connect_async succeeds. m_loopStarted tells the
        // destructor whether there is a loop to stop.
        m_loopStarted = mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
        return;
    }
    // Logs only the first failed attempt. onConnect clears the flag and logs the reconnection.
    if (!m_awayLogged.exchange(true))
        log(QStringLiteral("MQTT: %1:%2: %3, trying again").arg(m_config.host).arg(m_config.port).arg(QString::fromUtf8(mosquitto_strerror(rc))));
    QTimer::singleShot(m_firstConnectDelayMs, this, &MqttOutput::connectFirst);
    // Each timer uses the current delay, then the delay doubles. With the defaults the waits are
    // 250, 500, 1000 … 16000 ms, then 30000 ms from then on.
    m_firstConnectDelayMs = std::min(m_firstConnectDelayMs * 2, m_config.maxReconnectDelaySec * 1000);
}

MqttOutput::~MqttOutput()
{
    if (!m_mosq)
        return;
    // Disconnecting first lets the forced loop_stop join the network thread before destroy frees
    // the client.
    mosquitto_disconnect(m_mosq);
    if (m_loopStarted)
        mosquitto_loop_stop(m_mosq, true);
    mosquitto_destroy(m_mosq);
}

void MqttOutput::deliver(const OutputCall& call)
{
    Pending p;
    p.topic = (call.call.keyedDigits ? m_config.dtmfTopic : m_config.topic).toUtf8();
    p.payload = call.json;
    // Keyed digits are never retained, so a new subscriber never gets stale digits.
    p.retain = m_config.retain && !call.call.keyedDigits;
    // The queue is full (1000 by default). The oldest call is dropped and its payload logged, to
    // make room for the new one.
    if (static_cast<int>(m_queue.size()) >= m_config.queueLimit) {
        log(QStringLiteral("MQTT: broker away, call %1 dropped from the queue")
                .arg(QString::fromUtf8(m_queue.front().payload)));
        m_queue.pop_front();
    }
    m_queue.push_back(std::move(p));
    flush();
}

void MqttOutput::flush()
{
    // m_connected is written on the network thread by the callbacks and read here on the outputs'
    // thread.
    while (m_mosq && m_connected && !m_queue.empty()) {
        const Pending& p = m_queue.front();
        const int rc = mosquitto_publish(m_mosq, nullptr, p.topic.constData(), static_cast<int>(p.payload.size()),
                                         p.payload.constData(), 1, p.retain);
        // Only "no connection" keeps the message. Any other error logs it and drops it, so one bad
        // message cannot block the queue.
        if (rc == MOSQ_ERR_NO_CONN)
            return;  // kept for the next connection
        if (rc == MOSQ_ERR_SUCCESS)
            ++m_unacknowledged;
        else
            log(QStringLiteral("MQTT: publish failed: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))));
        m_queue.pop_front();
    }
}

void MqttOutput::onConnect(struct mosquitto*, void* obj, int rc)
{
    auto* self = static_cast<MqttOutput*>(obj);
    // A non-zero rc is the broker's refusal in its CONNACK; m_connected stays false.
    if (rc != 0) {
        // Refused again at every retry: said once until a login succeeds.
        if (self->m_refusedLogged.exchange(true))
            return;
        self->log(QStringLiteral("MQTT: %1:%2 refused the connection: %3")
                      .arg(self->m_config.host)
                      .arg(self->m_config.port)
                      .arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        return;
    }
    self->m_connected = true;
    // Cleared so that a later refusal is logged again.
    self->m_refusedLogged = false;
    if (self->m_awayLogged.exchange(false))
        self->log(QStringLiteral("MQTT: %1:%2 connected again").arg(self->m_config.host).arg(self->m_config.port));
    // Runs on the network thread: the queue belongs to the outputs' thread.
    QMetaObject::invokeMethod(self, [self] { self->flush(); }, Qt::QueuedConnection);
}

void MqttOutput::onDisconnect(struct mosquitto*, void* obj, int rc)
{
    auto* self = static_cast<MqttOutput*>(obj);
    // rc 0 means the disconnect was asked for, as in the destructor, so nothing is logged.
    self->m_connected = false;
    if (rc != 0 && !self->m_awayLogged.exchange(true))
        self->log(QStringLiteral("MQTT: %1:%2 lost, calls are kept until it is back").arg(self->m_config.host).arg(self->m_config.port));
}

void MqttOutput::onPublish(struct mosquitto*, void* obj, int)
{
    // Runs on the network thread once for each acknowledged message; the counter is atomic for
    // that reason.
    --static_cast<MqttOutput*>(obj)->m_unacknowledged;
}

void MqttOutput::log(const QString& line) const
{
    // Also called from the network thread's callbacks, which OutputLog allows. An empty log drops
    // the line.
    if (m_log)
        m_log(line);
}

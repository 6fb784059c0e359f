// SPDX-License-Identifier: GPL-3.0-or-later
// Calls published to a real mosquitto broker that this test starts on a free loopback port, read back
// by a subscriber of its own: each call once and in order, across a broker restart too.
#include "ringwatch/outputs/mqttoutput.h"
#include "ringwatch/outputs/tests/mosquittobroker.h"
#include "testing/waitfor.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <mutex>

#include <gtest/gtest.h>

namespace {

using mqtttest::Broker;
using mqtttest::Subscriber;

class MqttOutputTest : public testing::Test {
protected:
    // Every test gets a fresh temporary directory and a running broker; without the mosquitto
    // program the test is skipped instead of failing.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty())
            GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(broker.start());
    }
    // A maximum reconnect delay of 1 s keeps the broker-restart tests inside their waits;
    // queueLimit is lowered only by the bounded-queue test.
    MqttOutput::Config config(int queueLimit = 1000) const
    {
        MqttOutput::Config c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = broker.port();
        c.topic = QStringLiteral("ringsuite/1/call");
        c.queueLimit = queueLimit;
        c.maxReconnectDelaySec = 1;
        return c;
    }
    // The payload is the decimal n, so the subscriber records call 3 as "ringsuite/1/call 3";
    // keyed sets the keyed-digits flag of the call.
    static OutputCall call(int n, bool keyed = false)
    {
        AnnouncedCall c{QString::number(n), QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone::utc()), QString(), keyed};
        return OutputCall{c, QStringLiteral("1"), QByteArray::number(n)};
    }
    // Builds the subscriber's expected records in the order the numbers are given.
    static QStringList expected(std::initializer_list<int> numbers)
    {
        QStringList out;
        for (int n : numbers)
            out << QStringLiteral("ringsuite/1/call %1").arg(n);
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir, so the directory exists when the broker writes its config into it, and
    // the broker is destroyed before the directory is removed.
    Broker broker{dir.path()};
    // Written from the network thread too.
    std::mutex logMutex;
    QStringList logLines;
    // Locked because the output may call it from its network thread while the test reads log().
    OutputLog logTo = [this](const QString& line) {
        std::lock_guard lock(logMutex);
        logLines << line;
    };
    QStringList log()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
};

}  // namespace

// Five plain calls and then a keyed one; the keyed call must appear on "ringsuite/1/dtmf" and not
// on the call topic.
TEST_F(MqttOutputTest, EachCallArrivesOnceInOrderAndKeyedDigitsOnTheirOwnTopic)
{
    Subscriber sub(broker.port());
    ASSERT_TRUE(waitFor([&] { return sub.subscribed(); }, 5000));
    MqttOutput out(config(), logTo);
    for (int n = 1; n <= 5; ++n)
        out.deliver(call(n));
    out.deliver(call(6, true));
    // At least six messages are awaited, then a 200 ms pause, so that a duplicate arriving late
    // would still fail the exact comparison.
    ASSERT_TRUE(waitFor([&] { return sub.received().size() >= 6; }, 5000)) << sub.received().join(u'|').toStdString();
    // A predicate that never holds turns waitFor into a plain pause of the given length.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(sub.received(), expected({1, 2, 3, 4, 5}) << QStringLiteral("ringsuite/1/dtmf 6"));
}

TEST_F(MqttOutputTest, CallsWhileTheBrokerIsAwayFollowInOrderWhenItIsBack)
{
    Subscriber sub(broker.port());
    ASSERT_TRUE(waitFor([&] { return sub.subscribed(); }, 5000));
    MqttOutput out(config(), logTo);
    for (int n = 1; n <= 3; ++n)
        out.deliver(call(n));
    // Waiting for both receipt and zero unacknowledged messages means nothing is in flight when
    // the broker is stopped.
    ASSERT_TRUE(waitFor([&] { return sub.received().size() == 3 && out.unacknowledged() == 0; }, 5000));
    // QoS 1 may send again what was not acknowledged when the broker went; here all was.
    waitFor([] { return false; }, 200);

    broker.stop();
    // Exactly one log line is expected for the lost connection, before the next calls are
    // delivered.
    ASSERT_TRUE(waitFor([&] { return log().size() == 1; }, 5000));  // "lost, calls are kept"
    // These three are delivered while no broker runs; the output must hold them and send them
    // after the broker returns.
    for (int n = 4; n <= 6; ++n)
        out.deliver(call(n));
    // The restart uses the same directory, so the persisted subscriber session and its
    // subscription come back.
    ASSERT_TRUE(broker.start());
    ASSERT_TRUE(waitFor([&] { return sub.received().size() >= 6; }, 10000)) << sub.received().join(u'|').toStdString();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(sub.received(), expected({1, 2, 3, 4, 5, 6}));
}

// With the broker gone and a queue limit of 2, four calls leave only 3 and 4: each of the two
// oldest is dropped with a log line.
TEST_F(MqttOutputTest, TheQueueIsBoundedAndDropsTheOldestWithALogLine)
{
    Subscriber sub(broker.port());
    ASSERT_TRUE(waitFor([&] { return sub.subscribed(); }, 5000));
    broker.stop();
    MqttOutput out(config(2), logTo);
    for (int n = 1; n <= 4; ++n)
        out.deliver(call(n));
    // Checked without waiting, so deliver itself must log the drops.
    EXPECT_EQ(log().filter(QStringLiteral("dropped")).size(), 2);
    ASSERT_TRUE(broker.start());
    ASSERT_TRUE(waitFor([&] { return sub.received().size() >= 2; }, 10000));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(sub.received(), expected({3, 4}));
}

TEST_F(MqttOutputTest, ARefusedLoginIsLoggedOnceAndWithoutThePassword)
{
    QTemporaryDir closedDir;
    // With anonymous logins off and no users configured, the login is refused no matter what the
    // credentials are.
    Broker closed(closedDir.path(), false);  // knows no user: every login is refused
    ASSERT_TRUE(closed.start());
    MqttOutput::Config c = config();
    c.port = closed.port();
    c.user = QStringLiteral("ringsuite");
    c.password = QStringLiteral("hunter2-very-secret");
    MqttOutput out(c, logTo);
    out.deliver(call(1));
    ASSERT_TRUE(waitFor([&] { return !log().filter(QStringLiteral("refused")).isEmpty(); }, 5000))
        << log().join(u'\n').toStdString();
    // The pause is longer than the 1 s reconnect delay, so several refused attempts happen, yet
    // only one "refused" line may appear.
    waitFor([] { return false; }, 2500);  // the network thread tries again meanwhile
    EXPECT_EQ(log().filter(QStringLiteral("refused")).size(), 1) << log().join(u'\n').toStdString();
    // No log line may hold any part of the password.
    for (const QString& line : log())
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
}

TEST_F(MqttOutputTest, WithACaFileTheCallGoesOverTls)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    // A self-signed certificate for 127.0.0.1 that is its own authority.
    QTemporaryDir tlsDir;
    const QString cert = tlsDir.filePath(QStringLiteral("cert.pem"));
    const QString key = tlsDir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key unencrypted, so the broker can load it without a passphrase; the IP
    // subjectAltName lets the certificate match the address 127.0.0.1.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0) << openssl.readAll().toStdString();

    QTemporaryDir brokerDir;
    Broker tlsBroker(brokerDir.path());
    const int tlsPort = tlsBroker.addTlsListener(cert, key);
    ASSERT_TRUE(tlsBroker.start());
    // The subscriber and the output talk to the same broker on different listeners, so a message
    // sent over TLS reaches a plain subscriber.
    Subscriber sub(tlsBroker.port());  // on the plain listener
    ASSERT_TRUE(waitFor([&] { return sub.subscribed(); }, 5000));
    MqttOutput::Config c = config();
    c.port = tlsPort;  // speaks nothing but TLS
    // A self-signed certificate is its own authority, so it serves as the CA file.
    c.caFile = cert;
    MqttOutput out(c, logTo);
    out.deliver(call(7));
    ASSERT_TRUE(waitFor([&] { return !sub.received().isEmpty(); }, 8000)) << log().join(u'\n').toStdString();
    EXPECT_EQ(sub.received(), expected({7}));
}

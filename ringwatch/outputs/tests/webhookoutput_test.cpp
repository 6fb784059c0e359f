// SPDX-License-Identifier: GPL-3.0-or-later
// The web hook: the signed body, retries, and a receiver that does not answer.
#include "httpreceiver.h"
#include "ringwatch/outputs/outputdispatcher.h"
#include "ringwatch/outputs/webhookoutput.h"
#include "testing/waitfor.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

OutputCall call(const QString& number)
{
    AnnouncedCall c{number, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone::utc()), QStringLiteral("李四"), false};
    return OutputCall{c, QStringLiteral("1"), QByteArrayLiteral("{\"number\":\"") + number.toUtf8() + "\"}"};
}

WebhookOutput::Config config(const HttpReceiver& receiver, int retries = 0)
{
    WebhookOutput::Config c;
    c.url = QUrl(receiver.url());
    c.secret = QByteArrayLiteral("key");
    c.timeoutMs = 500;
    c.retries = retries;
    c.retryPauseMs = 20;
    return c;
}

}  // namespace

TEST(Webhook, SignatureIsHmacSha256InHex)
{
    // RFC 4231 style check value for HMAC-SHA256("key", "The quick brown fox jumps over the lazy dog").
    EXPECT_EQ(WebhookOutput::signature("key", "The quick brown fox jumps over the lazy dog"),
              QByteArrayLiteral("sha256=f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"));
}

TEST(Webhook, PostsTheJsonSignedWithTheSecret)
{
    HttpReceiver receiver;
    QStringList log;
    WebhookOutput hook(config(receiver), [&](const QString& l) { log << l; });
    hook.deliver(call(QStringLiteral("13912345678")));
    ASSERT_TRUE(waitFor([&] { return receiver.requests.size() == 1; }, 3000));
    const HttpReceiver::Request& r = receiver.requests.first();
    EXPECT_EQ(r.body, QByteArrayLiteral("{\"number\":\"13912345678\"}"));
    EXPECT_EQ(r.headers.value("content-type"), QByteArrayLiteral("application/json"));
    EXPECT_EQ(r.headers.value("x-ringsuite-signature"), WebhookOutput::signature("key", r.body));
    EXPECT_TRUE(log.isEmpty());
}

TEST(Webhook, AFailingReceiverIsTriedABoundedNumberOfTimesThenLoggedWithoutTheSecret)
{
    HttpReceiver receiver;
    receiver.status = 500;
    QStringList log;
    WebhookOutput hook(config(receiver, 2), [&](const QString& l) { log << l; });
    hook.deliver(call(QStringLiteral("1")));
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }, 5000));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(receiver.requests.size(), 3);
    ASSERT_EQ(log.size(), 1);
    EXPECT_FALSE(log.first().contains(QStringLiteral("key")));
}

TEST(Webhook, AHangingReceiverTimesOutAndNeverHoldsTheDispatchingThread)
{
    HttpReceiver receiver;
    receiver.hang = true;
    QStringList log;
    OutputDispatcher dispatcher;
    dispatcher.setLog([&](const QString& l) { log << l; });
    const WebhookOutput::Config c = config(receiver, 1);
    dispatcher.start({[c](const OutputLog& l) { return std::make_unique<WebhookOutput>(c, l); }}, QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i)
        dispatcher.dispatch(AnnouncedCall{QString::number(i), QDateTime::currentDateTime(), QString(), false});
    EXPECT_LT(clock.elapsed(), 100);
    // Timeout 500 ms, one retry: every call given up within a few seconds, each with one line.
    ASSERT_TRUE(waitFor([&] { return log.size() == 20; }, 8000)) << log.size();
    // Tries that waited for a connection behind hanging ones may time out before they are sent.
    EXPECT_LE(receiver.requests.size(), 40);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/webhookoutput.h"

#include "ringwatch/outputs/outputsettings.h"

#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

// Seconds from the settings become milliseconds; retryPauseMs is not read from the settings, so it
// keeps its default.
WebhookOutput::Config WebhookOutput::Config::from(const OutputSettings& s)
{
    Config c;
    c.url = QUrl(s.webhookUrl);
    c.secret = s.webhookSecret.toUtf8();
    c.timeoutMs = s.webhookTimeoutSec * 1000;
    c.retries = s.webhookRetries;
    return c;
}

// A bad scheme is only logged; the output is still built. m_network is parented to this object and
// goes with it.
WebhookOutput::WebhookOutput(const Config& config, OutputLog log, QObject* parent)
    : QObject(parent), m_config(config), m_log(std::move(log)), m_network(new QNetworkAccessManager(this))
{
    const QString scheme = m_config.url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && m_log)
        m_log(QStringLiteral("Webhook: %1 is not an http or https address").arg(m_config.url.toDisplayString(QUrl::RemoveUserInfo)));
}

WebhookOutput::~WebhookOutput() = default;

// The key is the secret and the message is the body; toHex gives lowercase hex, so the header
// reads "sha256=" followed by 64 hex digits.
QByteArray WebhookOutput::signature(const QByteArray& secret, const QByteArray& body)
{
    return QByteArrayLiteral("sha256=")
           + QMessageAuthenticationCode::hash(body, secret, QCryptographicHash::Sha256).toHex();
}

void WebhookOutput::deliver(const OutputCall& call)
{
    // retries counts the extra tries: with retries 2 a failing receiver gets three posts in all.
    post(call.json, m_config.retries);
}

void WebhookOutput::post(const QByteArray& body, int triesLeft)
{
    QNetworkRequest request(m_config.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A stalled transfer is aborted after timeoutMs and then finishes with an error, which goes
    // down the retry path below.
    request.setTransferTimeout(m_config.timeoutMs);
    // With an empty secret no signature header is sent.
    if (!m_config.secret.isEmpty())
        request.setRawHeader("X-Ringsuite-Signature", signature(m_config.secret, body));
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, triesLeft] {
        // deleteLater rather than delete, because the reply is still inside its finished signal.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 2xx status with no network error counts as delivered; anything else is retried or
        // logged.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            return;
        // If the transfer itself worked the reason is the HTTP status, otherwise Qt's error text.
        const QString why = reply->error() == QNetworkReply::NoError ? QStringLiteral("HTTP %1").arg(status)
                                                                      : reply->errorString();
        // With no tries left, a single line is logged for the call, with the query removed from
        // the URL as well as the user info.
        if (triesLeft <= 0) {
            if (m_log)
                m_log(QStringLiteral("Webhook: %1: %2, call not delivered")
                          .arg(m_config.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), why));
            return;
        }
        // The pause runs on the event loop, so the calling thread is never held; with this object
        // as context the retry is dropped if the output is destroyed first.
        QTimer::singleShot(m_config.retryPauseMs, this, [this, body, triesLeft] { post(body, triesLeft - 1); });
    });
}

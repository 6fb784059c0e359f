// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/outputs/calloutput.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
struct OutputSettings;

// Posts each call's JSON to a web hook, asynchronously. With a secret the body is signed:
// "X-Ringsuite-Signature: sha256=<hex of HMAC-SHA256(secret, body)>". A try that fails or takes
// longer than the timeout is made again, a bounded number of times, after a short pause.
class WebhookOutput : public QObject, public CallOutput {
    Q_OBJECT
public:
    struct Config {
        QUrl url;
        QByteArray secret;
        int timeoutMs = 5000;
        int retries = 2;
        int retryPauseMs = 1000;

        static Config from(const OutputSettings& settings);
    };

    WebhookOutput(const Config& config, OutputLog log, QObject* parent = nullptr);
    ~WebhookOutput() override;

    void deliver(const OutputCall& call) override;

    // "sha256=<hex>" for the body.
    static QByteArray signature(const QByteArray& secret, const QByteArray& body);

private:
    void post(const QByteArray& body, int triesLeft);

    Config m_config;
    OutputLog m_log;
    QNetworkAccessManager* m_network;
};

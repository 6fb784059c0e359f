// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The outputs' keys in the service's settings file, with their defaults. Every output is off until
// its key that names where to send ([Outputs] Program1…, [MQTT] Host, [Webhook] Url) is set.
struct OutputSettings {
    static constexpr int kMaxPrograms = 16;

    // [Outputs]
    QStringList programs;          // "Program1" … "Program16": command lines, split without a shell
    int maxRunning = 4;            // "MaxRunning": programs running at once
    int programTimeoutSec = 10;    // "ProgramTimeout": a program still running then is killed
    int programQueueLimit = 100;   // "ProgramQueue": runs waiting for a free place; more are dropped

    // [MQTT]
    QString mqttHost;              // "Host": empty = off
    int mqttPort = 1883;           // "Port"
    QString mqttTopic;             // "Topic": empty = "ringsuite/<line>/call"
    QString mqttUser;              // "User"
    QString mqttPassword;          // "Password", or the first line of the file "PasswordFile" names
    QString mqttPasswordFile;      // "PasswordFile"
    QString mqttCaFile;            // "CAFile": TLS when set
    bool mqttRetain = false;       // "Retain": the broker keeps the last call for new subscribers
    int mqttQueueLimit = 1000;     // "QueueLimit": calls kept while the broker is away

    // [Webhook]
    QString webhookUrl;            // "Url": http or https, empty = off
    QString webhookSecret;         // "Secret": signs the body when set
    int webhookTimeoutSec = 5;     // "Timeout"
    int webhookRetries = 2;        // "Retries": further tries after a failed one

    // From the settings file in use (SetIniFileName).
    static OutputSettings read();
    // Writes every key back; the file holds secrets, so it is left readable by its owner only.
    // Throws IniWriteError when the file cannot be written.
    void write() const;

    // The topic with "<line>" filled in.
    QString topicFor(const QString& line) const;
};

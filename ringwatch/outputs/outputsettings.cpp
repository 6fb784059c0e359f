// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/outputsettings.h"

#include "common/inifile.h"

#include <QFile>

#include <algorithm>
#include <string>

namespace {

// Section names in the shared settings file.
constexpr const char* kOutputs = "Outputs";
constexpr const char* kMqtt = "MQTT";
constexpr const char* kWebhook = "Webhook";

// Goes through std::string, which Qt converts as UTF-8 both ways.
QString readText(const char* section, const char* key, const QString& def = QString())
{
    return QString::fromStdString(ReadIniString(section, key, def.toStdString()));
}

void writeText(const char* section, const char* key, const QString& value)
{
    WriteIniString(section, key, value.toStdString());
}

QString programKey(int n)
{
    // For example, programKey(3) gives "Program3".
    return QStringLiteral("Program%1").arg(n);
}

// Takes only the first line, trimmed, so a trailing newline is not part of the password. A file
// that cannot be opened gives an empty password.
QString firstLineOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

}  // namespace

OutputSettings OutputSettings::read()
{
    OutputSettings s;
    // Blank keys are skipped and the rest are packed together. If Program1 and Program3 are set,
    // programs has two entries, which write() stores as Program1 and Program2.
    for (int n = 1; n <= kMaxPrograms; ++n) {
        const QString command = readText(kOutputs, programKey(n).toUtf8().constData()).trimmed();
        if (!command.isEmpty())
            s.programs << command;
    }
    // Lower bounds: MaxRunning, ProgramTimeout, QueueLimit and the webhook Timeout are at least 1;
    // ProgramQueue and Retries may be 0.
    s.maxRunning = std::max(1, ReadIniInteger(kOutputs, "MaxRunning", s.maxRunning));
    s.programTimeoutSec = std::max(1, ReadIniInteger(kOutputs, "ProgramTimeout", s.programTimeoutSec));
    s.programQueueLimit = std::max(0, ReadIniInteger(kOutputs, "ProgramQueue", s.programQueueLimit));

    s.mqttHost = readText(kMqtt, "Host").trimmed();
    s.mqttPort = ReadIniInteger(kMqtt, "Port", s.mqttPort);
    s.mqttTopic = readText(kMqtt, "Topic").trimmed();
    // User and Password are not trimmed. A non-empty PasswordFile takes precedence over the
    // Password key.
    s.mqttUser = readText(kMqtt, "User");
    s.mqttPasswordFile = readText(kMqtt, "PasswordFile").trimmed();
    s.mqttPassword = s.mqttPasswordFile.isEmpty() ? readText(kMqtt, "Password") : firstLineOf(s.mqttPasswordFile);
    s.mqttCaFile = readText(kMqtt, "CAFile").trimmed();
    s.mqttRetain = ReadIniBool(kMqtt, "Retain", s.mqttRetain);
    s.mqttQueueLimit = std::max(1, ReadIniInteger(kMqtt, "QueueLimit", s.mqttQueueLimit));

    s.webhookUrl = readText(kWebhook, "Url").trimmed();
    s.webhookSecret = readText(kWebhook, "Secret");
    s.webhookTimeoutSec = std::max(1, ReadIniInteger(kWebhook, "Timeout", s.webhookTimeoutSec));
    s.webhookRetries = std::max(0, ReadIniInteger(kWebhook, "Retries", s.webhookRetries));
    return s;
}

void OutputSettings::write() const
{
    for (int n = 1; n <= kMaxPrograms; ++n)
        writeText(kOutputs, programKey(n).toUtf8().constData(), programs.value(n - 1));
    WriteIniInteger(kOutputs, "MaxRunning", maxRunning);
    WriteIniInteger(kOutputs, "ProgramTimeout", programTimeoutSec);
    WriteIniInteger(kOutputs, "ProgramQueue", programQueueLimit);

    writeText(kMqtt, "Host", mqttHost);
    WriteIniInteger(kMqtt, "Port", mqttPort);
    writeText(kMqtt, "Topic", mqttTopic);
    writeText(kMqtt, "User", mqttUser);
    writeText(kMqtt, "PasswordFile", mqttPasswordFile);
    // A password kept in its own file is not copied into this one.
    writeText(kMqtt, "Password", mqttPasswordFile.isEmpty() ? mqttPassword : QString());
    writeText(kMqtt, "CAFile", mqttCaFile);
    WriteIniBool(kMqtt, "Retain", mqttRetain);
    WriteIniInteger(kMqtt, "QueueLimit", mqttQueueLimit);

    writeText(kWebhook, "Url", webhookUrl);
    writeText(kWebhook, "Secret", webhookSecret);
    WriteIniInteger(kWebhook, "Timeout", webhookTimeoutSec);
    WriteIniInteger(kWebhook, "Retries", webhookRetries);

    // Done after all the writes: only the owner can read or write the file.
    QFile::setPermissions(QString::fromStdString(IniFileName()), QFile::ReadOwner | QFile::WriteOwner);
}

QString OutputSettings::topicFor(const QString& line) const
{
    // replace() fills in every "<line>". With line "1", the default topic gives
    // "ringsuite/1/call".
    QString topic = mqttTopic.isEmpty() ? QStringLiteral("ringsuite/<line>/call") : mqttTopic;
    return topic.replace(QStringLiteral("<line>"), line);
}

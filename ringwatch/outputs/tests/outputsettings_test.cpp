// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs' keys in the service's settings file.
#include "ringwatch/outputs/outputsettings.h"

#include "common/inifile.h"
#include "testing/testenvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// SetIniFileName is given only the bare name, so these tests rely on the ini being looked up in
// this same directory.
QString sysPath(const char* name)
{
    return QString::fromStdString(testenv::sysDir()) + QLatin1Char('/') + QLatin1String(name);
}

// ASSERT_TRUE inside a void helper only returns from the helper; the calling test carries on.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(OutputSettings, AllOffByDefault)
{
    // The only section is unrelated to the outputs, so every output key falls back to its default.
    writeFile(sysPath("outputs-empty.ini"), "[System]\nUseSocket=1\n");
    SetIniFileName("outputs-empty.ini");
    const OutputSettings s = OutputSettings::read();
    EXPECT_TRUE(s.programs.isEmpty());
    EXPECT_TRUE(s.mqttHost.isEmpty());
    EXPECT_TRUE(s.webhookUrl.isEmpty());
    EXPECT_EQ(s.maxRunning, 4);
    EXPECT_EQ(s.programTimeoutSec, 10);
    // The default topic has the line id put in its place: line "1" gives "ringsuite/1/call".
    EXPECT_EQ(s.topicFor(QStringLiteral("1")), QStringLiteral("ringsuite/1/call"));
}

TEST(OutputSettings, PasswordFileWinsAndTheFileIsWrittenForItsOwnerOnly)
{
    // Only the first line of the password file is used, and a PasswordFile entry wins over
    // Password in the ini.
    writeFile(sysPath("mqtt-password"), "from-file\nsecond line\n");
    writeFile(sysPath("outputs.ini"),
              QStringLiteral("[Outputs]\nProgram1=/bin/echo a\nProgram3=/bin/true\n[MQTT]\nHost=127.0.0.1\n"
                             "Password=in-ini\nPasswordFile=%1\nTopic=home/<line>/ring\n")
                  .arg(sysPath("mqtt-password"))
                  .toUtf8());
    SetIniFileName("outputs.ini");
    OutputSettings s = OutputSettings::read();
    // Program1 and Program3 with no Program2 still give a list of both, in key order, with no gap.
    EXPECT_EQ(s.programs, (QStringList{QStringLiteral("/bin/echo a"), QStringLiteral("/bin/true")}));
    EXPECT_EQ(s.mqttPassword, QStringLiteral("from-file"));
    EXPECT_EQ(s.topicFor(QStringLiteral("2")), QStringLiteral("home/2/ring"));

    // With no password file, write must store the password itself.
    s.mqttPasswordFile.clear();
    s.mqttPassword = QStringLiteral("p w");
    s.webhookSecret = QStringLiteral("s3cret");
    // The file is made readable by others first, so the check afterwards proves that write removes
    // those rights.
    QFile::setPermissions(sysPath("outputs.ini"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    s.write();
    EXPECT_EQ(QFileInfo(sysPath("outputs.ini")).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
    // Reading back shows that the password with a blank and the secret survive a round trip
    // through the file.
    const OutputSettings back = OutputSettings::read();
    EXPECT_EQ(back.mqttPassword, QStringLiteral("p w"));
    EXPECT_EQ(back.webhookSecret, QStringLiteral("s3cret"));
    EXPECT_EQ(back.programs, s.programs);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/servicesettings.h"

#include "common/inifile.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ServiceSettingsTest : public testing::Test {
protected:
    // Points the settings at the service's file and deletes it, so each test starts from the
    // defaults; removing an absent file is no error.
    void SetUp() override
    {
        SetIniFileName(ServiceSettings::kFileName);
        std::filesystem::remove(IniFileName());
    }
};

TEST_F(ServiceSettingsTest, DefaultsWithoutAFile)
{
    const ServiceSettings s = ServiceSettings::read();
    EXPECT_FALSE(s.openComportAuto);
    EXPECT_TRUE(s.useSocket);
    EXPECT_TRUE(s.sendNoAuto);
    // The port is kept as text; socketPortNumber parses it and uses its argument only when the
    // text names no port.
    EXPECT_EQ(s.socketPort, QStringLiteral("3825"));
    EXPECT_TRUE(s.clientAddress.isEmpty());
    // "3825" parses, so the fallback 1 is not used.
    EXPECT_EQ(s.socketPortNumber(1), 3825);
}

TEST_F(ServiceSettingsTest, FileLivesInTheSystemFolder)
{
    EXPECT_EQ(std::filesystem::path(IniFileName()),
              std::filesystem::path(testenv::sysDir()) / "ZozoVovoro.ini");
}

TEST_F(ServiceSettingsTest, WrittenValuesReadBack)
{
    ServiceSettings s;
    s.openComportAuto = true;
    s.useSocket = false;
    s.sendNoAuto = false;
    s.socketPort = QStringLiteral("4001");
    s.clientAddress = QStringLiteral("192.168.1.5;192.168.1.7");
    s.write();
    // Every field written must come back, the port by way of its number.
    const ServiceSettings r = ServiceSettings::read();
    EXPECT_TRUE(r.openComportAuto);
    EXPECT_FALSE(r.useSocket);
    EXPECT_FALSE(r.sendNoAuto);
    EXPECT_EQ(r.socketPortNumber(1), 4001);
    EXPECT_EQ(r.clientAddress, s.clientAddress);
}

TEST_F(ServiceSettingsTest, PortTextThatNamesNoPortGivesTheFallback)
{
    ServiceSettings s;
    // Zero, negatives and values above 65535 are no ports, so 1..65535 is the accepted range;
    // blanks around a number are ignored, as " 4002 " shows.
    for (const char* text : {"abc", "0", "-5", "65536", ""}) {
        s.socketPort = QString::fromLatin1(text);
        EXPECT_EQ(s.socketPortNumber(3825), 3825) << text;
    }
    s.socketPort = QStringLiteral(" 4002 ");
    EXPECT_EQ(s.socketPortNumber(3825), 4002);
}

}  // namespace

// The server reads these two keys alone at every start; the port as an integer ("0x" is hex).
TEST_F(ServiceSettingsTest, TheServersSingleKeysReadTheirDefaultsAndWhatIsStored)
{
    // With the file absent the address list is empty and the port is the given default.
    EXPECT_TRUE(ServiceSettings::readClientAddress().isEmpty());
    EXPECT_EQ(ServiceSettings::readSocketPort(4321), 4321);
    WriteIniString(ServiceSettings::kSection, "ClientAddress", "10.0.0.2;10.0.0.3");
    ServiceSettings::writeSocketPort(4002);
    EXPECT_EQ(ServiceSettings::readClientAddress(), QStringLiteral("10.0.0.2;10.0.0.3"));
    EXPECT_EQ(ServiceSettings::readSocketPort(4321), 4002);
    // The port written as an integer also reads back as the text "4002".
    EXPECT_EQ(ServiceSettings::read().socketPort, QStringLiteral("4002"));
    WriteIniString(ServiceSettings::kSection, "SocketPort", "0x0FA2");
    // Hex 0x0FA2 is 15*256 + 10*16 + 2 = 4002, so the same port comes back.
    EXPECT_EQ(ServiceSettings::readSocketPort(4321), 4002);
    WriteIniString(ServiceSettings::kSection, "SocketPort", "port");
    // Text that is no number gives the default 4321.
    EXPECT_EQ(ServiceSettings::readSocketPort(4321), 4321);
}

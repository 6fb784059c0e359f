// SPDX-License-Identifier: GPL-3.0-or-later
// The client's own keys in its settings file: each default when absent, the stored value otherwise.
#include "ringdesk/core/deskinisettings.h"

#include "common/inifile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DeskIniTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetIniFileName(m_dir.filePath(QStringLiteral("ringdesk.ini")).toStdString());
    }
    QTemporaryDir m_dir;
};

TEST_F(DeskIniTest, DefaultsWithoutAFile)
{
    EXPECT_FALSE(deskini::useSocket());
    EXPECT_FALSE(deskini::autoConnServer());
    EXPECT_EQ(deskini::checkConnectInterval(), 60);
    EXPECT_EQ(deskini::socketAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(deskini::socketPort(), 3825);
    EXPECT_EQ(deskini::showTeleNoSeconds(QStringLiteral("系统参数"), 45), 45);
}

TEST_F(DeskIniTest, StoredValuesWin)
{
    WriteIniBool("System", "UseSocket", true);
    WriteIniBool("System", "AutoConnServer", true);
    WriteIniInteger("System", "CheckConnectInterval", 0);
    WriteIniString("System", "SocketAddress", "192.168.1.9");
    WriteIniInteger("System", "SocketPort", 4001);
    WriteIniInteger("系统参数", "显示来电时间", 8);
    EXPECT_TRUE(deskini::useSocket());
    EXPECT_TRUE(deskini::autoConnServer());
    EXPECT_EQ(deskini::checkConnectInterval(), 0);
    EXPECT_EQ(deskini::socketAddress(), QStringLiteral("192.168.1.9"));
    EXPECT_EQ(deskini::socketPort(), 4001);
    // The seconds are sought in the section of the State table's language only.
    EXPECT_EQ(deskini::showTeleNoSeconds(QStringLiteral("系统参数"), 45), 8);
    EXPECT_EQ(deskini::showTeleNoSeconds(QStringLiteral("System"), 45), 45);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/iniportsettingsstore.h"
#include "boxlink/portsettings.h"

#include "common/inifile.h"

#include <gtest/gtest.h>

using namespace boxlink;

TEST(IniPortSettingsStore, ReadsAndWritesItsSectionOfTheSettingsFile)
{
    // The file name is set before any read or write, so the store works on that file.
    SetIniFileName("ZozoVovoro.ini");
    const PortSettingNames names = portSettingNames(2052);
    IniPortSettingsStore store(names.section);
    PortSettings settings(store, names);
    settings.write({"COM3", 7, 3, 0, 0});
    EXPECT_EQ(QString::fromStdString(ReadIniString("通讯端口", "串口名称", "")), QString("COM3"));
    EXPECT_EQ(ReadIniInteger("通讯端口", "波特率", -1), 7);
    // Language 2052 puts the values under the Chinese section and keys. The English section stays
    // empty, so the default comes back.
    EXPECT_EQ(ReadIniString("Comport", "PortName", "none"), "none");
    EXPECT_EQ(settings.read(), (SerialSettings{"COM3", 7, 3, 0, 0}));
}

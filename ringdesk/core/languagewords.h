// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Texts of the settings rows that depend on the system's default language, fixed once at start:
// Chinese (PRC, 2052) systems use Chinese section names and yes/no words, all others English ones.
struct LanguageWords {
    QString settingsSection;  // "系统参数" / "System"
    QString yesWord;          // "是" / "Yes"
    QString noWord;           // "否" / "No"
    QString portSection;      // "通讯端口" / "Comport"

    static LanguageWords forLanguage(int languageId);
    static LanguageWords forSystem();  // platform::systemLanguageId()
};

// The port settings' row names: English key names ("PortName", …) or, on 2052 systems, Chinese ones.
struct PortSettingKey {
    const char* english;
    const char* chinese;
};
inline constexpr PortSettingKey kPortSettingKeys[] = {
    {"PortName", "串口名称"}, {"BaudRate", "波特率"},     {"DataBits", "数据位"},
    {"StopBits", "停止位"},   {"ParityBits", "奇偶校验"},
};

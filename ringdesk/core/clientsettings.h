// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The client's settings kept in the State table under the settings section: translation key, label
// (the default Ident; a language file may rename it), kind and default.
struct ClientSetting {
    enum class Kind { YesNo, Text, Integer };
    const char* key;
    const char* label;
    Kind kind;
    const char* defaultValue;  // "1"/"0" for yes/no; empty for TeleLogsFile, whose default is AppDir-based
    bool readAtStart = true;   // read once when the program starts: a change acts at the next start
};

inline constexpr ClientSetting kClientSettings[] = {
    // read when the data module is created
    {"SaveTeleLogs", "保存来电信息", ClientSetting::Kind::YesNo, "1"},
    {"UseComputerTime", "使用计算机时间", ClientSetting::Kind::YesNo, "0"},
    {"ShowAddress", "用户信息显示地址栏", ClientSetting::Kind::YesNo, "1"},
    {"ShowTeleNote", "来电记录显示便条留言", ClientSetting::Kind::YesNo, "0"},
    {"ShowRemark", "用户信息显示备注栏", ClientSetting::Kind::YesNo, "1"},
    {"SendTeleNoByKeyboard", "模拟键盘发送电话号码", ClientSetting::Kind::YesNo, "0"},
    {"SendDTMFByKeyboard", "模拟键盘发送DTMF密码", ClientSetting::Kind::YesNo, "0"},
    {"SendDTMF_Encode", "加密发送DTMF密码", ClientSetting::Kind::YesNo, "0"},
    {"SendTeleNo_Pre", "发送电话号码的前缀", ClientSetting::Kind::Text, ""},
    {"SendTeleNo_Suf", "发送电话号码的后缀", ClientSetting::Kind::Text, ""},
    {"SendPassword_Pre", "发送密码的前缀", ClientSetting::Kind::Text, ""},
    {"SendPassword_Suf", "发送密码的后缀", ClientSetting::Kind::Text, ""},
    {"TeleLogsFile", "来电记录文件", ClientSetting::Kind::Text, ""},
    {"ShowTeleNoSeconds", "显示来电时间", ClientSetting::Kind::Integer, "60"},
    // read when the main window is first shown
    {"ListLogsCount", "列出最新来电记录数", ClientSetting::Kind::Integer, "10"},
    {"AutoPrintTele", "自动打印来电", ClientSetting::Kind::YesNo, "0"},
    {"BillPrintWay", "票据打印方式", ClientSetting::Kind::Integer, "0"},
    {"BillPrintPort", "票据打印机端口", ClientSetting::Kind::Integer, "6"},
    {"BillPrinterType", "票据打印机型号", ClientSetting::Kind::Integer, "1"},
    {"BillPaperWidth", "票据打印纸宽度(字符)", ClientSetting::Kind::Integer, "32"},
    {"BillSpaceLines", "票据单之间空行", ClientSetting::Kind::Integer, "5"},
    // read before every disconnect of the embedded database
    {"CompactAccessDB_Close", "系统关闭时压缩数据库", ClientSetting::Kind::YesNo, "1", false},
};

// The setting of that translation key; nullptr for an unknown key.
const ClientSetting* findClientSetting(const QString& key);

// The translated label of a setting (its Ident under the current language file).
QString settingLabel(const ClientSetting& setting);

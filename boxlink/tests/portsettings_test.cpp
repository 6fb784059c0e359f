// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/portsettings.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace boxlink;

namespace {

// The store has no sections. A missing key returns the given default.
class MemoryStore : public PortSettingsStore {
public:
    QString readValue(const QString& key, const QString& def) override { return values.value(key, def); }
    void writeValue(const QString& key, const QString& value) override { values[key] = value; }
    QMap<QString, QString> values;
};

}  // namespace

TEST(PortSettings, NamesFollowTheSystemLanguage)
{
    // Only 2052 gets Chinese names; every other ID tried, including 1028, gets the English ones.
    const PortSettingNames zh = portSettingNames(2052);
    EXPECT_EQ(zh.section, QString("通讯端口"));
    EXPECT_EQ(zh.portName, QString("串口名称"));
    EXPECT_EQ(zh.baudRate, QString("波特率"));
    EXPECT_EQ(zh.dataBits, QString("数据位"));
    EXPECT_EQ(zh.stopBits, QString("停止位"));
    EXPECT_EQ(zh.parityBits, QString("奇偶校验"));
    for (int lang : {1033, 1028, 1031}) {
        const PortSettingNames en = portSettingNames(lang);
        EXPECT_EQ(en.section, QString("Comport"));
        EXPECT_EQ(en.portName, QString("PortName"));
        EXPECT_EQ(en.baudRate, QString("BaudRate"));
        EXPECT_EQ(en.dataBits, QString("DataBits"));
        EXPECT_EQ(en.stopBits, QString("StopBits"));
        EXPECT_EQ(en.parityBits, QString("ParityBits"));
    }
}

TEST(PortSettings, AbsentOrUnreadableValuesGiveTheDefaults)
{
    MemoryStore store;
    PortSettings settings(store, portSettingNames(1033));
    EXPECT_EQ(settings.portName(), QString());
    // An empty store yields a default-constructed SerialSettings and an empty port name.
    EXPECT_EQ(settings.read(), SerialSettings{});

    // fast is not a number, so the baud code falls back to the passed default 9. " 2 " parses as
    // 2, so surrounding spaces are tolerated.
    store.values["BaudRate"] = "fast";
    store.values["DataBits"] = " 2 ";
    SerialSettings def;
    def.baudCode = 9;
    const SerialSettings got = settings.read(def);
    EXPECT_EQ(got.baudCode, 9);
    EXPECT_EQ(got.dataBitsCode, 2);
}

TEST(PortSettings, WritesTheFiveValuesUnderTheChosenNames)
{
    MemoryStore store;
    PortSettings settings(store, portSettingNames(2052));
    // Each code is stored as decimal text under the Chinese key.
    settings.write({"COM2", 13, 2, 1, 4});
    EXPECT_EQ(store.values.value("串口名称"), QString("COM2"));
    EXPECT_EQ(store.values.value("波特率"), QString("13"));
    EXPECT_EQ(store.values.value("数据位"), QString("2"));
    EXPECT_EQ(store.values.value("停止位"), QString("1"));
    EXPECT_EQ(store.values.value("奇偶校验"), QString("4"));
    EXPECT_EQ(settings.read(), (SerialSettings{"COM2", 13, 2, 1, 4}));

    // Stored under Chinese names, not found under English ones.
    PortSettings english(store, portSettingNames(1033));
    // Keys are looked up by name only, so English names miss the values stored under Chinese ones.
    EXPECT_EQ(english.portName(), QString());
}

TEST(PortSettings, CodeTables)
{
    // Codes 1 to 15 index this table, so code = position + 1, e.g. code 7 is 9600 and code 13 is
    // 115200.
    const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                         19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int code = 1; code <= 15; ++code) {
        EXPECT_EQ(baudRateForCode(code), rates[code - 1]);
        EXPECT_EQ(codeForBaudRate(rates[code - 1]), code);
    }
    // Codes outside 1 to 15 give no rate, and a rate not in the table gives code 0.
    EXPECT_FALSE(baudRateForCode(0));
    EXPECT_FALSE(baudRateForCode(16));
    EXPECT_EQ(codeForBaudRate(250000), 0);

    // Data-bits codes 0 to 3 are Data5 to Data8, stop-bits codes 0 to 2 end at TwoStop, and parity
    // codes 0 to 4 end at Mark and Space. Anything outside gives no value, and each codeFor
    // function is the inverse.
    EXPECT_EQ(dataBitsForCode(0), QSerialPort::Data5);
    EXPECT_EQ(dataBitsForCode(3), QSerialPort::Data8);
    EXPECT_FALSE(dataBitsForCode(4));
    EXPECT_EQ(stopBitsForCode(1), QSerialPort::OneAndHalfStop);
    EXPECT_EQ(stopBitsForCode(2), QSerialPort::TwoStop);
    EXPECT_FALSE(stopBitsForCode(3));
    EXPECT_EQ(parityForCode(3), QSerialPort::MarkParity);
    EXPECT_EQ(parityForCode(4), QSerialPort::SpaceParity);
    EXPECT_FALSE(parityForCode(-1));
    EXPECT_EQ(codeForParity(QSerialPort::EvenParity), 2);
    EXPECT_EQ(codeForStopBits(QSerialPort::TwoStop), 2);
    EXPECT_EQ(codeForDataBits(QSerialPort::Data6), 1);
}

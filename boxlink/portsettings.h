// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/portsettingsstore.h"

#include <optional>

#include <QSerialPort>
#include <QString>

namespace boxlink {

// Section and key names of the stored port settings. Chosen once at program start from the system
// language: Chinese names on a system whose default language is 2052, English names elsewhere.
struct PortSettingNames {
    QString section;
    QString portName;
    QString baudRate;
    QString dataBits;
    QString stopBits;
    QString parityBits;
};
PortSettingNames portSettingNames(int systemLanguageId);

// The stored codes are positions in the serial component's enumerations. Baud code 0 is a custom
// rate: it leaves the rate as it is (nullopt from baudRateForCode with ok = true).
inline constexpr int kBaudCodeCount = 16;
inline constexpr int kDefaultBaudCode = 7;      // 9600
inline constexpr int kDefaultDataBitsCode = 3;  // 8 bits
inline constexpr int kDefaultStopBitsCode = 0;  // 1 stop bit
inline constexpr int kDefaultParityCode = 0;    // none

std::optional<int> baudRateForCode(int code);  // nullopt for 0 (custom) and for unknown codes
int codeForBaudRate(int rate);                 // 0 (custom) for a rate outside the table
bool isValidBaudCode(int code);
std::optional<QSerialPort::DataBits> dataBitsForCode(int code);
int codeForDataBits(QSerialPort::DataBits bits);
std::optional<QSerialPort::StopBits> stopBitsForCode(int code);
int codeForStopBits(QSerialPort::StopBits bits);
std::optional<QSerialPort::Parity> parityForCode(int code);
int codeForParity(QSerialPort::Parity parity);

// The five stored values. A code that is absent or not a number reads as the given default.
struct SerialSettings {
    QString portName;
    int baudCode = kDefaultBaudCode;
    int dataBitsCode = kDefaultDataBitsCode;
    int stopBitsCode = kDefaultStopBitsCode;
    int parityCode = kDefaultParityCode;
    bool operator==(const SerialSettings&) const = default;
};

class PortSettings {
public:
    PortSettings(PortSettingsStore& store, PortSettingNames names);

    QString portName();
    void setPortName(const QString& name);

    // The codes, each defaulting to the code in def.
    SerialSettings read(const SerialSettings& def = {});
    void write(const SerialSettings& settings);

    const PortSettingNames& names() const { return m_names; }

private:
    int readCode(const QString& key, int def);

    PortSettingsStore& m_store;
    PortSettingNames m_names;
};

}  // namespace boxlink

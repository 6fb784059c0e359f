// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/portsettings.h"

#include <array>

namespace boxlink {

namespace {

// The language identifier that selects the Chinese section and key names.
constexpr int kChineseSimplifiedPrc = 2052;

// The position is the stored baud code: code 0 is the custom rate and code 7 is 9600; the array
// type holds exactly kBaudCodeCount entries.
constexpr std::array<int, kBaudCodeCount> kBaudRates = {
    0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
// Positions 0..3 are 5..8 data bits, so the default code 3 is Data8.
constexpr std::array kDataBits = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                  QSerialPort::Data8};
// Likewise code 0 is one stop bit here and no parity below.
constexpr std::array kStopBits = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};
constexpr std::array kParities = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                  QSerialPort::MarkParity, QSerialPort::SpaceParity};

template <typename Table>
auto entryForCode(const Table& table, int code) -> std::optional<typename Table::value_type>
{
    // Negative codes and codes past the end give nullopt instead of indexing outside the table.
    if (code < 0 || code >= static_cast<int>(table.size()))
        return std::nullopt;
    return table[static_cast<size_t>(code)];
}

// A linear search in which the first matching position wins; a value absent from the table gives
// otherwise.
template <typename Table, typename Value> int codeForEntry(const Table& table, Value value, int otherwise)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == value)
            return static_cast<int>(i);
    }
    return otherwise;
}

}  // namespace

PortSettingNames portSettingNames(int systemLanguageId)
{
    if (systemLanguageId == kChineseSimplifiedPrc)
        return {QStringLiteral("通讯端口"), QStringLiteral("串口名称"), QStringLiteral("波特率"),
                QStringLiteral("数据位"),   QStringLiteral("停止位"),   QStringLiteral("奇偶校验")};
    return {QStringLiteral("Comport"),  QStringLiteral("PortName"), QStringLiteral("BaudRate"),
            QStringLiteral("DataBits"), QStringLiteral("StopBits"), QStringLiteral("ParityBits")};
}

std::optional<int> baudRateForCode(int code)
{
    // Code 0 would find the 0 entry; nullopt tells the caller to leave the rate as it is.
    if (code == 0)
        return std::nullopt;
    return entryForCode(kBaudRates, code);
}

int codeForBaudRate(int rate)
{
    // Rates of 0 or below map to the custom code; 19200 gives 9, and 12345 falls through to 0.
    return rate <= 0 ? 0 : codeForEntry(kBaudRates, rate, 0);
}

bool isValidBaudCode(int code)
{
    // The custom code 0 counts as valid.
    return code >= 0 && code < kBaudCodeCount;
}

std::optional<QSerialPort::DataBits> dataBitsForCode(int code)
{
    return entryForCode(kDataBits, code);
}

int codeForDataBits(QSerialPort::DataBits bits)
{
    // An enumeration value missing from the table is stored as the 8-bit code.
    return codeForEntry(kDataBits, bits, kDefaultDataBitsCode);
}

std::optional<QSerialPort::StopBits> stopBitsForCode(int code)
{
    return entryForCode(kStopBits, code);
}

int codeForStopBits(QSerialPort::StopBits bits)
{
    return codeForEntry(kStopBits, bits, kDefaultStopBitsCode);
}

std::optional<QSerialPort::Parity> parityForCode(int code)
{
    return entryForCode(kParities, code);
}

int codeForParity(QSerialPort::Parity parity)
{
    return codeForEntry(kParities, parity, kDefaultParityCode);
}

PortSettings::PortSettings(PortSettingsStore& store, PortSettingNames names)
    : m_store(store), m_names(std::move(names))
{
}

QString PortSettings::portName()
{
    // With no stored value, the port name reads as an empty string.
    return m_store.readValue(m_names.portName, QString());
}

void PortSettings::setPortName(const QString& name)
{
    m_store.writeValue(m_names.portName, name);
}

int PortSettings::readCode(const QString& key, int def)
{
    bool ok = false;
    // The default goes in as text, so an absent key parses back to def; " 7 " trims to 7, while
    // "abc" or an empty value fails toInt and gives def.
    const int value = m_store.readValue(key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? value : def;
}

SerialSettings PortSettings::read(const SerialSettings& def)
{
    SerialSettings s;
    // The port name falls back to def's name; the codes are not range-checked, so a stored 99
    // comes back as 99.
    s.portName = m_store.readValue(m_names.portName, def.portName);
    s.baudCode = readCode(m_names.baudRate, def.baudCode);
    s.dataBitsCode = readCode(m_names.dataBits, def.dataBitsCode);
    s.stopBitsCode = readCode(m_names.stopBits, def.stopBitsCode);
    s.parityCode = readCode(m_names.parityBits, def.parityCode);
    return s;
}

void PortSettings::write(const SerialSettings& settings)
{
    m_store.writeValue(m_names.portName, settings.portName);
    // Codes are stored as decimal text, the form readCode parses back.
    m_store.writeValue(m_names.baudRate, QString::number(settings.baudCode));
    m_store.writeValue(m_names.dataBits, QString::number(settings.dataBitsCode));
    m_store.writeValue(m_names.stopBits, QString::number(settings.stopBitsCode));
    m_store.writeValue(m_names.parityBits, QString::number(settings.parityCode));
}

}  // namespace boxlink

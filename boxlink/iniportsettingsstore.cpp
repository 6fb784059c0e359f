// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/iniportsettingsstore.h"

#include "common/inifile.h"

namespace boxlink {

IniPortSettingsStore::IniPortSettingsStore(QString section) : m_section(std::move(section)) {}

QString IniPortSettingsStore::readValue(const QString& key, const QString& def)
{
    // Each read goes to the settings file in use, in the section fixed at construction; the key,
    // the default and the result pass through std::string.
    return QString::fromStdString(
        ReadIniString(m_section.toStdString(), key.toStdString(), def.toStdString()));
}

void IniPortSettingsStore::writeValue(const QString& key, const QString& value)
{
    // Writes into the same section that readValue reads from.
    WriteIniString(m_section.toStdString(), key.toStdString(), value.toStdString());
}

}  // namespace boxlink

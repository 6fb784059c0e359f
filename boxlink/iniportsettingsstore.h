// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/portsettingsstore.h"

namespace boxlink {

// One section of the settings file in use (common/inifile.h: SetIniFileName).
class IniPortSettingsStore : public PortSettingsStore {
public:
    explicit IniPortSettingsStore(QString section);

    QString readValue(const QString& key, const QString& def) override;
    void writeValue(const QString& key, const QString& value) override;

    const QString& section() const { return m_section; }

private:
    QString m_section;
};

}  // namespace boxlink

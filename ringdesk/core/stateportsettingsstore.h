// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "boxlink/portsettingsstore.h"
#include "ringdesk/core/languagewords.h"

class TdmTele;

// The box port's five settings as ringdesk keeps them: rows of the State table in section "通讯端口"
// with Chinese names on 2052 systems, else "Comport" with English names. Keys may be given by their
// English names ("PortName", "BaudRate", "DataBits", "StopBits", "ParityBits") or by their Chinese
// ones; both reach the row named for the system's language. Other keys are used as they stand.
class StatePortSettingsStore : public boxlink::PortSettingsStore {
public:
    explicit StatePortSettingsStore(TdmTele& data);
    StatePortSettingsStore(TdmTele& data, const LanguageWords& words);

    QString section() const { return m_words.portSection; }
    QString identFor(const QString& key) const;

    QString readValue(const QString& key, const QString& def) override;
    void writeValue(const QString& key, const QString& value) override;

private:
    TdmTele& m_data;
    LanguageWords m_words;
    bool m_chinese;
};

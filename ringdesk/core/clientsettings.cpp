// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/clientsettings.h"

#include "common/tranlang.h"

// Exact, case-sensitive scan; the pointer refers into the static table.
const ClientSetting* findClientSetting(const QString& key)
{
    for (const ClientSetting& s : kClientSettings)
        if (key == QLatin1String(s.key))
            return &s;
    return nullptr;
}

QString settingLabel(const ClientSetting& setting)
{
    // The key is also the translation key, and the UTF-8 label its default text.
    return TranText(QString::fromLatin1(setting.key), QString::fromUtf8(setting.label));
}

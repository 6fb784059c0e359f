// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/stateportsettingsstore.h"

#include "ringdesk/core/datamodule.h"

StatePortSettingsStore::StatePortSettingsStore(TdmTele& data) : StatePortSettingsStore(data, data.words()) {}

// Any port section word other than "Comport" selects the Chinese row names.
StatePortSettingsStore::StatePortSettingsStore(TdmTele& data, const LanguageWords& words)
    : m_data(data), m_words(words), m_chinese(words.portSection != QLatin1String("Comport"))
{
}

// An English key matches without regard to case, while a Chinese key must match exactly. Either
// way the answer is the name in the store's language, so "baudrate" reaches the "BaudRate" row on
// an English system. A key not in the list is returned unchanged.
QString StatePortSettingsStore::identFor(const QString& key) const
{
    for (const PortSettingKey& k : kPortSettingKeys) {
        const QString english = QString::fromLatin1(k.english);
        const QString chinese = QString::fromUtf8(k.chinese);
        if (key.compare(english, Qt::CaseInsensitive) == 0 || key == chinese)
            return m_chinese ? chinese : english;
    }
    return key;
}

QString StatePortSettingsStore::readValue(const QString& key, const QString& def)
{
    // The row is named by the language's section and the translated ident.
    return m_data.ReadStateValue(section(), identFor(key), def);
}

void StatePortSettingsStore::writeValue(const QString& key, const QString& value)
{
    m_data.WriteStateValue(section(), identFor(key), value);
}

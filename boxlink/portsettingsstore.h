// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace boxlink {

// Where a group of settings lives: one section of a settings file (ringwatch) or the rows of one
// section of the client's settings table (ringdesk). The section is fixed by the store.
class PortSettingsStore {
public:
    virtual ~PortSettingsStore() = default;
    virtual QString readValue(const QString& key, const QString& def) = 0;
    virtual void writeValue(const QString& key, const QString& value) = 0;
};

}  // namespace boxlink

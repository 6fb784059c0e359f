// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

#include "ringdesk/core/languagewords.h"

class SqlDialect;

// Settings rows of the State table, found by section and ident (both bound as values, so any text,
// quotes included, names a row). A missing row is written with the default when first read.
class StateStore {
public:
    // Receives the statement and the reason when a read or write fails.
    using ErrorSink = std::function<void(const QString& message)>;

    StateStore(QString connectionName, const SqlDialect& dialect, LanguageWords words, ErrorSink errors);

    const LanguageWords& words() const { return m_words; }

    QString readValue(const QString& section, const QString& ident, const QString& def);
    bool readBool(const QString& section, const QString& ident, bool def);
    int readInt(const QString& section, const QString& ident, int def);
    bool writeValue(const QString& section, const QString& ident, const QString& value);
    bool writeBool(const QString& section, const QString& ident, bool value);
    bool writeInt(const QString& section, const QString& ident, int value);

private:
    void report(const QString& statement, const QString& reason) const;

    QString m_connection;
    const SqlDialect* m_dialect;
    LanguageWords m_words;
    ErrorSink m_errors;
};

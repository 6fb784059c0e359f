// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class RecordSet;

namespace statewords {

// The state-word editor's statements on State: the sections, one section's rows, deleting a row.
// Sections and keys are bound as values, so any text names them.
class StateWordStore {
public:
    StateWordStore(QString connectionName, const SqlDialect& dialect);

    // Every section once, in the order the database answers.
    QStringList sections() const;
    // Opens rows on a section's rows by their key (all rows for an empty section); false on error.
    bool openSection(RecordSet& rows, const QString& section) const;
    bool deleteRow(const QVariant& id);
    QString lastError() const { return m_error; }

private:
    QString m_connection;
    const SqlDialect* m_dialect;
    QString m_error;
};

}  // namespace statewords

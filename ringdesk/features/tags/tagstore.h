// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/tags/tagmatcher.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class RecordSet;

namespace tags {

inline const QString kTable = QStringLiteral("NumberTags");

// The tag list in its own table (ID, Pattern, Label, Kind), created on first use on either engine.
class TagStore {
public:
    TagStore(QString connectionName, const SqlDialect& dialect);

    bool ensureTable();
    QList<NumberTag> load() const;
    // Adds a tag, or replaces the label and kind of the same pattern.
    bool put(const NumberTag& tag);
    bool remove(const QString& pattern);
    // Opens the rows for a grid, editable through the record set.
    bool openForEditing(RecordSet& rows) const;
    QString lastError() const { return m_error; }

    // Changes when rows are added or deleted (every put adds a row): row count and highest ID.
    using Stamp = QPair<qlonglong, qlonglong>;
    Stamp stamp() const;

    static QStringList columns() { return {QStringLiteral("Pattern"), QStringLiteral("Label"), QStringLiteral("Kind")}; }

private:
    bool run(const QString& statement, const QList<QPair<QString, QVariant>>& values);

    QString m_connection;
    const SqlDialect* m_dialect;
    QString m_error;
};

}  // namespace tags

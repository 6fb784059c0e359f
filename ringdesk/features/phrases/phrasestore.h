// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// Common phrases: rows of State in the section "常用文字", the category in Ident, the phrase in Value.
namespace phrases {

inline const QString kSection = QStringLiteral("常用文字");

struct Category {
    QString name;
    QStringList phrases;
};

class PhraseStore {
public:
    PhraseStore(QString connectionName, const SqlDialect& dialect);

    // Categories in order with their phrases; two phrases of one category always share its entry.
    QList<Category> load() const;
    bool addPhrase(const QString& category, const QString& phrase);
    bool deletePhrase(const QString& category, const QString& phrase);
    bool deleteCategory(const QString& category);
    QString lastError() const { return m_error; }

private:
    bool run(const QString& statement, const QList<QPair<QString, QVariant>>& values);

    QString m_connection;
    const SqlDialect* m_dialect;
    QString m_error;
};

}  // namespace phrases

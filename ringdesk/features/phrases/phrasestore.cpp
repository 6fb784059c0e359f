// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/phrases/phrasestore.h"

#include "ringdesk/core/boundstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace phrases {

// Keeps only the dialect's address, so the SqlDialect passed in must outlive the store.
PhraseStore::PhraseStore(QString connectionName, const SqlDialect& dialect)
    : m_connection(std::move(connectionName)), m_dialect(&dialect)
{
}

QList<Category> PhraseStore::load() const
{
    const SqlDialect& d = *m_dialect;
    // The second argument false fetches the named connection without opening it.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // Sorting by Ident first delivers all rows of a category together, which the grouping loop
    // below depends on; Rem and then ID order the phrases within a category.
    q.prepare(QStringLiteral("SELECT ") + d.quote("Ident") + QStringLiteral(", ") + d.quote("Value") +
              QStringLiteral(" FROM ") + d.quote("State") + QStringLiteral(" WHERE ") + d.quote("Section") +
              QStringLiteral(" = :section ORDER BY ") + d.quote("Ident") + QStringLiteral(", ") +
              d.quote("Rem") + QStringLiteral(", ") + d.quote("ID"));
    q.bindValue(QStringLiteral(":section"), kSection);
    QList<Category> list;
    // A failed query gives the same empty list as a section with no rows, and load() leaves
    // m_error untouched.
    if (!q.exec())
        return list;
    while (q.next()) {
        const QString category = q.value(0).toString();
        // A new entry starts only when the category name changes from the previous row's; for
        // example, rows (Area, 010), (Prefix, 0), (Prefix, 17951) give two entries, Prefix holding
        // "0" and "17951".
        if (list.isEmpty() || list.last().name != category)
            list.append({category, {}});
        list.last().phrases << q.value(1).toString();
    }
    return list;
}

bool PhraseStore::run(const QString& statement, const QList<QPair<QString, QVariant>>& values)
{
    // Cleared first so that lastError() never reports a message left over from an earlier
    // statement.
    m_error.clear();
    return runBoundStatement(QSqlDatabase::database(m_connection, false), statement, values, &m_error);
}

bool PhraseStore::addPhrase(const QString& category, const QString& phrase)
{
    const SqlDialect& d = *m_dialect;
    // Category and phrase are bound as parameters, not pasted into the SQL, so quotes and percent
    // signs are stored as typed; nothing here checks for an existing identical row.
    return run(QStringLiteral("INSERT INTO ") + d.quote("State") + QStringLiteral(" (") + d.quote("Section") +
                   QStringLiteral(", ") + d.quote("Ident") + QStringLiteral(", ") + d.quote("Value") +
                   QStringLiteral(") VALUES (:section, :ident, :value)"),
               {{QStringLiteral(":section"), kSection},
                {QStringLiteral(":ident"), category},
                {QStringLiteral(":value"), phrase}});
}

bool PhraseStore::deletePhrase(const QString& category, const QString& phrase)
{
    const SqlDialect& d = *m_dialect;
    // Removes every row matching section, category and text, so identical duplicates all go at
    // once.
    return run(QStringLiteral("DELETE FROM ") + d.quote("State") + QStringLiteral(" WHERE ") +
                   d.quote("Section") + QStringLiteral(" = :section AND ") + d.quote("Ident") +
                   QStringLiteral(" = :ident AND ") + d.quote("Value") + QStringLiteral(" = :value"),
               {{QStringLiteral(":section"), kSection},
                {QStringLiteral(":ident"), category},
                {QStringLiteral(":value"), phrase}});
}

bool PhraseStore::deleteCategory(const QString& category)
{
    const SqlDialect& d = *m_dialect;
    // A category exists only as its rows, so removing every row with this Ident removes the
    // category itself.
    return run(QStringLiteral("DELETE FROM ") + d.quote("State") + QStringLiteral(" WHERE ") +
                   d.quote("Section") + QStringLiteral(" = :section AND ") + d.quote("Ident") +
                   QStringLiteral(" = :ident"),
               {{QStringLiteral(":section"), kSection}, {QStringLiteral(":ident"), category}});
}

}  // namespace phrases

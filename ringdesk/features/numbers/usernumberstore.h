// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/numbers/numberreader.h"

#include <functional>
#include <optional>

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The canonical number of every telephone column of every contact, in UserNumbers(UserID, Field,
// Canonical, Extension), indexed by Canonical, and the pieces of every column's text that index the
// contains rule (telephoneparts.h). Triggers on Users note each written contact in UserNumbersDue and
// UserPartsDue (whatever wrote it: this desk, an import, an older desk on the same server); the
// reader cannot run there, so the look-up reads the noted contacts first. The pieces have notes of
// their own: an older desk reads and forgets the numbers' notes without cutting pieces.
namespace numbers {

// One row of UserNumbers.
struct NumberRow {
    qlonglong userId;
    QString field, canonical, extension;
};

class UserNumberStore {
public:
    // (done, total) during a full build; answers false to stop it.
    using Progress = std::function<bool(int done, int total)>;

    UserNumberStore(QString connectionName, const SqlDialect& dialect, NumberReader reader);

    // Creates the tables, indexes and triggers that are missing. needsBuild: the numbers table was
    // new; needsPartsBuild: the pieces table was (as in a database of an earlier version).
    bool ensureSchema(bool* needsBuild, bool* needsPartsBuild = nullptr);
    // Reads every contact anew, in one transaction, and with cutParts cuts their pieces anew too (the
    // pieces do not depend on the number rules); a cancelled or failed build leaves the tables as
    // they were.
    bool build(const Progress& progress = {}, bool cutParts = true);
    // Cuts the pieces of every contact anew (a build does it too), in one transaction.
    bool buildParts(const Progress& progress = {});
    // Reads the contacts written since the last catch-up.
    bool catchUp();
    // Contacts with a number reading as the same canonical number as the text, lowest ID first,
    // after reading the contacts written since the last look-up.
    QList<qlonglong> sameNumber(const QString& text);
    // The contains rule for the text from the pieces (see ContactMatcher::containsCondition).
    std::optional<SqlDialect::Condition> containsCondition(const QString& text) const;

    const NumberReader& reader() const { return m_reader; }
    void setReader(NumberReader reader) { m_reader = std::move(reader); }
    QString lastError() const { return m_error; }

private:
    // PostgreSQL: waits for another desk's schema or build work in the open transaction; false with
    // the transaction rolled back when the lock cannot be taken.
    bool lockAgainstOtherDesks(QSqlDatabase& db);
    // Runs the statements in the open transaction and commits it; on a failure the transaction is
    // rolled back and error() says which statement failed and why.
    bool runAndCommit(QSqlDatabase& db, const QStringList& statements);
    // Commits, or rolls back and keeps the reason.
    bool commit(QSqlDatabase& db);
    QStringList schemaStatements() const;
    // Empties the pieces and their notes and drops their indexes (schemaStatements makes them again).
    QStringList partsClearStatements() const;
    QStringList triggerStatements() const;
    // Triggers that note every contact written in the due table; names from stem.
    QStringList dueTriggerStatements(const QString& dueTable, const QString& stem) const;
    QString tele(int k) const;
    QString insertStatement() const;
    static QString idList(int count);
    // Stores rows in a few statements.
    bool insertRows(QSqlDatabase& db, const QList<NumberRow>& rows);
    // Reads those contacts anew (in one transaction) and forgets their notes.
    bool readContacts(const QList<qlonglong>& ids);

    QString m_connection;
    const SqlDialect* m_dialect;
    NumberReader m_reader;
    QString m_error;
};

}  // namespace numbers

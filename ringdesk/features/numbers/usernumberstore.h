// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/numbers/numberreader.h"

#include <functional>

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The canonical number of every telephone column of every contact, in UserNumbers(UserID, Field,
// Canonical, Extension), indexed by Canonical. Triggers on Users note each written contact in
// UserNumbersDue (whatever wrote it: this desk, an import, an older desk on the same server); the
// reader cannot run there, so the look-up reads the noted contacts first.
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

    // Creates the tables, indexes and triggers that are missing. needsBuild: the table was new.
    bool ensureSchema(bool* needsBuild);
    // Reads every contact anew, in one transaction; a cancelled or failed build leaves the table as
    // it was.
    bool build(const Progress& progress = {});
    // Reads the contacts written since the last catch-up.
    bool catchUp();
    // Contacts with a number reading as the same canonical number as the text, lowest ID first,
    // after reading the contacts written since the last look-up.
    QList<qlonglong> sameNumber(const QString& text);

    const NumberReader& reader() const { return m_reader; }
    void setReader(NumberReader reader) { m_reader = std::move(reader); }
    QString lastError() const { return m_error; }

private:
    // PostgreSQL: waits for another desk's schema or build work in the open transaction; false with
    // the transaction rolled back when the lock cannot be taken.
    bool lockAgainstOtherDesks(QSqlDatabase& db);
    QStringList schemaStatements() const;
    QStringList triggerStatements() const;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/usernumberstore.h"

#include "ringdesk/features/numbers/telephoneparts.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace numbers {

namespace {

// Keeps UserNumbers, the canonical number of each contact telephone column, and the UserParts
// pieces in step with Users, on SQLite or PostgreSQL. ensureSchema creates the tables, indexes and
// the Users triggers that note each written contact in UserNumbersDue and UserPartsDue. build and
// buildParts refill everything in one locked transaction. catchUp and sameNumber re-read only the
// noted contacts through readContacts. Errors end up in m_error; build reads numbers on pool
// threads while this thread stores them as JSON batches through insertRows.
constexpr int kTeleColumns = 6;
constexpr int kBatchRows = 5000;  // rows per INSERT
constexpr int kChunkContacts = 2000;  // contacts a pool thread reads at a time; also the progress step
constexpr int kCatchUpSlice = 500;    // contacts per statement of a catch-up

}  // namespace

UserNumberStore::UserNumberStore(QString connectionName, const SqlDialect& dialect, NumberReader reader)
    : m_connection(std::move(connectionName)), m_dialect(&dialect), m_reader(std::move(reader))
{
}

// Quoted name of telephone column k, counted from 1: k=3 gives Tele3 in the dialect's quoting.
QString UserNumberStore::tele(int k) const
{
    return m_dialect->quote(QStringLiteral("Tele%1").arg(k));
}

QStringList UserNumberStore::schemaStatements() const
{
    const SqlDialect& d = *m_dialect;
    const QString integer = d.columnType(SqlDialect::ColumnType::Integer);
    const QString text = d.columnType(SqlDialect::ColumnType::Text);
    // Every statement uses IF NOT EXISTS, so running the list again only makes what is missing;
    // build and buildParts rely on this to remake the indexes they dropped.
    QStringList s{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserNumbers") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL, ") + d.quote("Field") + u' ' +
                text + QStringLiteral(", ") + d.quote("Canonical") + u' ' + text + QStringLiteral(", ") +
                d.quote("Extension") + u' ' + text + u')',
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") + d.quote("ix_UserNumbers_Canonical") +
                QStringLiteral(" ON ") + d.quote("UserNumbers") + QStringLiteral(" (") + d.quote("Canonical") +
                u')',
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") + d.quote("ix_UserNumbers_UserID") +
                QStringLiteral(" ON ") + d.quote("UserNumbers") + QStringLiteral(" (") + d.quote("UserID") + u')',
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserNumbersDue") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL)")};
    return s + parts::tableStatements(d) + parts::indexStatements(d);
}

QStringList UserNumberStore::triggerStatements() const
{
    // One trigger set per due table, so the numbers and the pieces are noted, and can be caught
    // up, independently.
    return dueTriggerStatements(QStringLiteral("UserNumbersDue"), QStringLiteral("numbers")) +
           dueTriggerStatements(QStringLiteral("UserPartsDue"), QStringLiteral("parts"));
}

QStringList UserNumberStore::dueTriggerStatements(const QString& dueTable, const QString& stem) const
{
    const SqlDialect& d = *m_dialect;
    QStringList teles;
    // The column list limits update triggers to Tele1…Tele6, so editing other Users columns notes
    // no contact.
    for (int k = 1; k <= kTeleColumns; ++k)
        teles << tele(k);
    const QString due = QStringLiteral("INSERT INTO ") + d.quote(dueTable) + QStringLiteral(" (") +
                        d.quote("UserID") + QStringLiteral(") VALUES ");
    const QString users = d.quote("Users");
    const QString id = d.quote("ID");
    const QString triggerName = QStringLiteral("tr_Users_") + stem;
    // SQLite gets three row triggers, for insert, update and delete. The delete trigger notes
    // OLD's ID, since a deleted row has no NEW.
    if (d.engine() == SqlEngine::Sqlite) {
        auto trigger = [&](const QString& name, const QString& event, const QString& row) {
            return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + d.quote(name) + QStringLiteral(" AFTER ") +
                   event + QStringLiteral(" ON ") + users + QStringLiteral(" BEGIN ") + due + u'(' + row +
                   u'.' + id + QStringLiteral("); END");
        };
        return {trigger(triggerName + QStringLiteral("_insert"), QStringLiteral("INSERT"), QStringLiteral("NEW")),
                trigger(triggerName + QStringLiteral("_update"),
                        QStringLiteral("UPDATE OF ") + teles.join(QStringLiteral(", ")), QStringLiteral("NEW")),
                trigger(triggerName + QStringLiteral("_delete"), QStringLiteral("DELETE"), QStringLiteral("OLD"))};
    }
    // Inserts and deletes are noted once per statement from its transition table: a row trigger
    // would start the function for each of an import's hundred thousand rows. The server takes no
    // transition table on a trigger with a column list, so updates stay a row trigger.
    const QString rowFunction = d.quote(dueTable.chopped(3) + QStringLiteral("_due"));  // "UserNumbers_due"
    // chopped(3) drops the trailing "Due": "UserPartsDue" gives the function
    // "UserParts_due_statement".
    const QString statementFunction = d.quote(dueTable.chopped(3) + QStringLiteral("_due_statement"));
    // Copies every ID of the transition table named after FROM into the due table in one INSERT.
    const QString fromRows = QStringLiteral("INSERT INTO ") + d.quote(dueTable) + QStringLiteral(" (") +
                             d.quote("UserID") + QStringLiteral(") SELECT ") + id + QStringLiteral(" FROM ");
    auto statementTrigger = [&](const QString& event, const QString& rows) {
        // The name is the trigger stem plus the lower-cased event, e.g. tr_Users_numbers_insert,
        // the same names the SQLite branch uses.
        return QStringLiteral("CREATE OR REPLACE TRIGGER ") + d.quote(triggerName + u'_' + event.toLower()) +
               QStringLiteral(" AFTER ") + event + QStringLiteral(" ON ") + users + QStringLiteral(" REFERENCING ") +
               rows + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION ") + statementFunction +
               QStringLiteral("()");
    };
    // An older desk replaces the row function with this same body and puts back its all-events row
    // trigger under the old name at its start: contacts are then noted twice, which the catch-up
    // reads as once. This version's start drops that trigger again.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION ") + rowFunction +
                QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP = 'DELETE' THEN ") +
                due + QStringLiteral("(OLD.") + id + QStringLiteral("); RETURN OLD; END IF; ") + due +
                QStringLiteral("(NEW.") + id + QStringLiteral("); RETURN NEW; END $$"),
            QStringLiteral("CREATE OR REPLACE FUNCTION ") + statementFunction +
                QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP = 'DELETE' THEN ") +
                fromRows + QStringLiteral("old_rows; ELSE ") + fromRows +
                QStringLiteral("new_rows; END IF; RETURN NULL; END $$"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + d.quote(triggerName) + QStringLiteral(" ON ") + users,
            statementTrigger(QStringLiteral("INSERT"), QStringLiteral("NEW TABLE AS new_rows")),
            statementTrigger(QStringLiteral("DELETE"), QStringLiteral("OLD TABLE AS old_rows")),
            QStringLiteral("CREATE OR REPLACE TRIGGER ") + d.quote(triggerName + QStringLiteral("_update")) +
                QStringLiteral(" AFTER UPDATE OF ") + teles.join(QStringLiteral(", ")) + QStringLiteral(" ON ") +
                users + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + rowFunction + QStringLiteral("()")};
}

bool UserNumberStore::lockAgainstOtherDesks(QSqlDatabase& db)
{
    // Desks that start together on one server would create the same table and triggers at once,
    // which PostgreSQL refuses to the second; the lock ends with the transaction.
    if (m_dialect->engine() != SqlEngine::Postgres)
        return true;
    QSqlQuery q(db);
    // On failure the transaction is rolled back here, so callers just return false without rolling
    // back again.
    if (q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(1380535879)")))
        return true;
    m_error = q.lastError().text();
    db.rollback();
    return false;
}

bool UserNumberStore::commit(QSqlDatabase& db)
{
    if (db.commit())
        return true;
    m_error = db.lastError().text();
    // Rolling back after a failed commit leaves the connection outside any transaction for the
    // next caller.
    db.rollback();
    return false;
}

bool UserNumberStore::runAndCommit(QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            // The failing statement follows the error after a newline, so the message shows which
            // one broke.
            m_error = q.lastError().text() + u'\n' + statement;
            db.rollback();
            return false;
        }
    }
    return commit(db);
}

bool UserNumberStore::ensureSchema(bool* needsBuild, bool* needsPartsBuild)
{
    m_error.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Table presence is read before the transaction creates anything; read afterwards, needsBuild
    // and needsPartsBuild would always come out false.
    const QStringList tables = db.tables();
    const bool existed = tables.contains(QStringLiteral("UserNumbers"), Qt::CaseInsensitive);
    const bool partsExisted = tables.contains(QStringLiteral("UserParts"), Qt::CaseInsensitive);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!lockAgainstOtherDesks(db))
        return false;
    // Tables, indexes and triggers commit together in one transaction.
    if (!runAndCommit(db, schemaStatements() + triggerStatements()))
        return false;
    // The outputs are written only on success, and null pointers are skipped.
    if (needsBuild)
        *needsBuild = !existed;
    if (needsPartsBuild)
        *needsPartsBuild = !partsExisted;
    return true;
}

namespace {

// One contact's telephone columns as read from Users.
struct ContactNumbers {
    qlonglong id = 0;
    // Telephone texts in column order: tele[0] holds Tele1.
    QString tele[kTeleColumns];
};

// The contact of the query's row (ID, Tele1 … Tele6).
ContactNumbers contactOf(const QSqlQuery& users)
{
    ContactNumbers c;
    // Column 0 is ID and columns 1 to 6 the telephones, matching the SELECT lists built in build
    // and readContacts.
    c.id = users.value(0).toLongLong();
    for (int k = 0; k < kTeleColumns; ++k)
        c.tele[k] = users.value(k + 1).toString();
    return c;
}

void addRows(const NumberReader& reader, const ContactNumbers& contact, QList<NumberRow>& rows)
{
    for (int k = 0; k < kTeleColumns; ++k) {
        const QString& text = contact.tele[k];
        // Blank columns add no row, and neither does a text whose reading comes out empty, so a
        // contact has 0 to 6 rows.
        if (text.trimmed().isEmpty())
            continue;
        const CanonicalNumber n = reader.read(text);
        if (!n.number.isEmpty())
            rows.append({contact.id, QStringLiteral("Tele%1").arg(k + 1), n.number, n.extension});
    }
}

}  // namespace

QString UserNumberStore::insertStatement() const
{
    // The rows travel as one bound JSON text: binding four values a row costs more than storing it.
    const SqlDialect& d = *m_dialect;
    // Each JSON element is [userId, field, canonical, extension]. PostgreSQL needs the bound text
    // cast to json and the ID cast to BIGINT; SQLite's json_each yields each element as value.
    const QString rows = d.engine() == SqlEngine::Postgres
                             ? QStringLiteral("SELECT CAST(r->>0 AS BIGINT), r->>1, r->>2, r->>3 "
                                              "FROM json_array_elements(CAST(? AS json)) AS r")
                             : QStringLiteral("SELECT value->>0, value->>1, value->>2, value->>3 FROM json_each(?)");
    return QStringLiteral("INSERT INTO ") + d.quote("UserNumbers") + QStringLiteral(" (") + d.quote("UserID") +
           QStringLiteral(", ") + d.quote("Field") + QStringLiteral(", ") + d.quote("Canonical") +
           QStringLiteral(", ") + d.quote("Extension") + QStringLiteral(") ") + rows;
}

bool UserNumberStore::insertRows(QSqlDatabase& db, const QList<NumberRow>& rows)
{
    QSqlQuery insert(db);
    if (!insert.prepare(insertStatement())) {
        m_error = insert.lastError().text();
        return false;
    }
    // 12000 rows go as three executions, of 5000, 5000 and 2000; an empty list runs nothing and
    // succeeds.
    for (qsizetype from = 0; from < rows.size(); from += kBatchRows) {
        QJsonArray batch;
        for (qsizetype r = from; r < std::min(rows.size(), from + kBatchRows); ++r) {
            const NumberRow& row = rows.at(r);
            batch.append(QJsonArray{row.userId, row.field, row.canonical, row.extension});
        }
        insert.bindValue(0, QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)));
        if (!insert.exec()) {
            m_error = insert.lastError().text();
            // No rollback here: build rolls back through fail and readContacts does so itself.
            return false;
        }
    }
    return true;
}

bool UserNumberStore::build(const Progress& progress, bool cutParts)
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!lockAgainstOtherDesks(db))
        return false;
    auto fail = [&](const QString& error) {
        m_error = error;
        db.rollback();
        return false;
    };
    // The indexes are made again after the rows: one sort instead of a random write per row. On the
    // server another desk's look-up waits for the build meanwhile (a first start, new rules).
    QStringList clear{QStringLiteral("DROP INDEX IF EXISTS ") + d.quote("ix_UserNumbers_Canonical"),
                      QStringLiteral("DROP INDEX IF EXISTS ") + d.quote("ix_UserNumbers_UserID")};
    // The notes are emptied too, since the full read covers every contact they name.
    for (const char* table : {"UserNumbers", "UserNumbersDue"})
        clear << QStringLiteral("DELETE FROM ") + d.quote(QString::fromLatin1(table));
    // With cutParts the pieces, their notes and their indexes are cleared in the same transaction.
    if (cutParts)
        clear << partsClearStatements();
    for (const QString& statement : clear) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    // All contacts are read before the first insert: the server driver cannot run a statement
    // while another one's rows are still coming.
    QList<ContactNumbers> contacts;
    {
        QSqlQuery users(db);
        // Forward-only: the rows are read once, straight into contacts.
        users.setForwardOnly(true);
        QStringList columns{d.quote("ID")};
        for (int k = 1; k <= kTeleColumns; ++k)
            columns << tele(k);
        if (!users.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                        d.quote("Users")))
            return fail(users.lastError().text());
        while (users.next())
            contacts.append(contactOf(users));
    }
    const int total = int(contacts.size());

    // Reading a number is pure and costs far more than storing it: the pool reads chunks while
    // this thread stores the chunks already read, in order, and reports progress between them.
    QList<QPair<int, int>> chunks;
    // Chunks are half-open ranges: 4500 contacts give [0,2000), [2000,4000) and [4000,4500); no
    // contacts give no chunks and no reading.
    for (int from = 0; from < total; from += kChunkContacts)
        chunks.append({from, std::min(total, from + kChunkContacts)});
    const NumberReader reader = m_reader;
    // The pool threads use contacts and reader by reference, so every early return below cancels
    // and waits for the future before these locals go out of scope.
    QFuture<QList<NumberRow>> reading = QtConcurrent::mapped(chunks, [&contacts, &reader](const QPair<int, int>& chunk) {
        QList<NumberRow> rows;
        // Room for two numbers per contact; a contact with more just grows the list.
        rows.reserve((chunk.second - chunk.first) * 2);
        for (int i = chunk.first; i < chunk.second; ++i)
            addRows(reader, contacts.at(i), rows);
        return rows;
    });
    // The pieces need no reader: the engine cuts them while the pool reads the first chunks.
    if (cutParts) {
        QSqlQuery cut(db);
        // The pieces are cut by one statement in the engine; a failure stops the pool before
        // rolling back.
        if (!cut.exec(parts::insertStatement(d))) {
            reading.cancel();
            reading.waitForFinished();
            return fail(cut.lastError().text());
        }
    }
    for (int i = 0; i < chunks.size(); ++i) {
        // resultAt(i) waits until chunk i is read, so chunks are stored in order while later ones
        // are still being read.
        const QList<NumberRow> rows = reading.resultAt(i);
        const bool stored = insertRows(db, rows);
        // Progress reports the end of the stored chunk: after the second of the 4500-contact
        // chunks, done is 4000. A false answer stops the build with the reason "cancelled".
        const bool goOn = stored && (!progress || progress(chunks.at(i).second, total));
        if (!goOn) {
            reading.cancel();
            reading.waitForFinished();
            // When storing failed, insertRows has already set m_error; either way the whole build
            // rolls back.
            return fail(stored ? QStringLiteral("cancelled") : m_error);
        }
    }
    // The planner learns the new table's size at once, not at the server's next round.
    QStringList afterRows = schemaStatements();
    afterRows << QStringLiteral("ANALYZE ") + d.quote("UserNumbers");
    if (cutParts)
        afterRows << QStringLiteral("ANALYZE ") + d.quote("UserParts");
    if (!runAndCommit(db, afterRows))
        return false;
    // The final report comes after the commit; its answer is ignored, since nothing is left to
    // cancel.
    if (progress)
        progress(total, total);
    return true;
}

QStringList UserNumberStore::partsClearStatements() const
{
    // The indexes are made again after the rows, as for the numbers.
    const SqlDialect& d = *m_dialect;
    // The indexes are dropped before the rows are deleted; schemaStatements remakes them through
    // parts::indexStatements.
    return parts::dropIndexStatements(d) + QStringList{QStringLiteral("DELETE FROM ") + d.quote("UserParts"),
                                                       QStringLiteral("DELETE FROM ") + d.quote("UserPartsDue")};
}

bool UserNumberStore::buildParts(const Progress& progress)
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!lockAgainstOtherDesks(db))
        return false;
    // One statement does the work: the progress shows its start and its end.
    if (progress && !progress(0, 1)) {
        m_error = QStringLiteral("cancelled");
        db.rollback();
        return false;
    }
    QStringList statements = partsClearStatements();
    // The order is clear, cut, remake indexes, then ANALYZE, all under one commit.
    statements << parts::insertStatement(d);
    statements << schemaStatements();
    statements << QStringLiteral("ANALYZE ") + d.quote("UserParts");
    if (!runAndCommit(db, statements))
        return false;
    if (progress)
        progress(1, 1);
    return true;
}

QString UserNumberStore::idList(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    // count 3 gives "(?,?,?)", one placeholder per ID bound by readContacts.
    return u'(' + marks.join(u',') + u')';
}

bool UserNumberStore::catchUp()
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // UNION drops duplicates, so a contact noted in both due tables, or noted twice, is read once.
    if (!q.exec(QStringLiteral("SELECT ") + d.quote("UserID") + QStringLiteral(" FROM ") + d.quote("UserNumbersDue") +
                QStringLiteral(" UNION SELECT ") + d.quote("UserID") + QStringLiteral(" FROM ") +
                d.quote("UserPartsDue"))) {
        m_error = q.lastError().text();
        return false;
    }
    QList<qlonglong> due;
    while (q.next())
        due << q.value(0).toLongLong();
    // No notes means nothing to read, and success.
    return due.isEmpty() || readContacts(due);
}

bool UserNumberStore::readContacts(const QList<qlonglong>& ids)
{
    const SqlDialect& d = *m_dialect;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    auto fail = [&](const QSqlQuery& q) {
        m_error = q.lastError().text();
        db.rollback();
        return false;
    };
    QStringList columns{d.quote("ID")};
    for (int k = 1; k <= kTeleColumns; ++k)
        columns << tele(k);
    // An import notes thousands of contacts: a few statements per slice of them, not per contact.
    for (qsizetype from = 0; from < ids.size(); from += kCatchUpSlice) {
        // 1200 IDs give slices of 500, 500 and 200, each bound to that many placeholders.
        const QList<qlonglong> slice = ids.mid(from, kCatchUpSlice);
        const QString in = idList(int(slice.size()));
        // Prepares the statement, binds the slice's IDs in order and runs it; on false the reason
        // stays in q for fail.
        auto run = [&](QSqlQuery& q, const QString& statement) {
            if (!q.prepare(statement))
                return false;
            for (int i = 0; i < slice.size(); ++i)
                q.bindValue(i, slice.at(i));
            return q.exec();
        };
        // The notes go first: a write after this reading notes its contact again.
        for (const char* table : {"UserNumbersDue", "UserPartsDue", "UserNumbers", "UserParts"}) {
            QSqlQuery forget(db);
            if (!run(forget, QStringLiteral("DELETE FROM ") + d.quote(QString::fromLatin1(table)) +
                                 QStringLiteral(" WHERE ") + d.quote("UserID") + QStringLiteral(" IN ") + in))
                return fail(forget);
        }
        QSqlQuery cut(db), read(db);
        // The engine cuts the pieces for just this slice's IDs.
        if (!run(cut, parts::insertStatement(d, QStringLiteral("IN ") + in)))
            return fail(cut);
        read.setForwardOnly(true);
        if (!run(read, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                           d.quote("Users") + QStringLiteral(" WHERE ") + d.quote("ID") + QStringLiteral(" IN ") + in))
            return fail(read);
        QList<NumberRow> rows;
        while (read.next())
            addRows(m_reader, contactOf(read), rows);
        // Ends the read's result set before insertRows runs on the same connection, as in build.
        read.finish();
        if (!insertRows(db, rows)) {
            // insertRows leaves its reason in m_error but does not roll back itself.
            db.rollback();
            return false;
        }
    }
    // One commit for all slices: a failing slice rolls back the whole catch-up, notes included, so
    // they are read again next time.
    return commit(db);
}

QList<qlonglong> UserNumberStore::sameNumber(const QString& text)
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    // The text is read under the current rules, the same way the stored numbers were.
    const CanonicalNumber n = m_reader.read(text);
    const QString fromDue = QStringLiteral("SELECT ") + d.quote("UserID") + QStringLiteral(", 1 FROM ") +
                            d.quote("UserNumbersDue") + QStringLiteral(" UNION ALL SELECT ") + d.quote("UserID") +
                            QStringLiteral(", 1 FROM ") + d.quote("UserPartsDue");
    const QString fromSame = QStringLiteral("SELECT ") + d.quote("UserID") + QStringLiteral(", 0 FROM ") +
                             d.quote("UserNumbers") + QStringLiteral(" WHERE ") + d.quote("Canonical") +
                             QStringLiteral(" = ?");
    // The notes of written contacts come with the answer: one round trip when there are none.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // An empty reading still asks for the notes, so noted contacts are caught up, but the answer
    // ends empty.
    q.prepare(n.number.isEmpty() ? fromDue : fromSame + QStringLiteral(" UNION ALL ") + fromDue);
    if (!n.number.isEmpty())
        q.addBindValue(n.number);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return {};
    }
    QList<qlonglong> same, due;
    while (q.next())
        (q.value(1).toInt() == 0 ? same : due) << q.value(0).toLongLong();
    q.finish();
    if (!due.isEmpty()) {
        // Sorted and deduplicated, so a contact noted in both tables is read once.
        std::sort(due.begin(), due.end());
        due.erase(std::unique(due.begin(), due.end()), due.end());
        // A failure leaves older rows: still right for every other contact.
        if (readContacts(due) && !n.number.isEmpty()) {
            // The first answer predates the fresh rows, so the matches are asked for again.
            same.clear();
            QSqlQuery again(QSqlDatabase::database(m_connection, false));
            again.setForwardOnly(true);
            again.prepare(fromSame);
            again.addBindValue(n.number);
            if (!again.exec())
                m_error = again.lastError().text();
            while (again.next())
                same << again.value(0).toLongLong();
        }
    }
    // A contact with the number in two columns appears once: rows for Tele1 and Tele4 of contact 5
    // give [5].
    std::sort(same.begin(), same.end());
    same.erase(std::unique(same.begin(), same.end()), same.end());
    return same;
}

std::optional<SqlDialect::Condition> UserNumberStore::containsCondition(const QString& text) const
{
    // The pieces' own condition builder forms the rule from this store's dialect.
    return parts::containsCondition(*m_dialect, text);
}

}  // namespace numbers

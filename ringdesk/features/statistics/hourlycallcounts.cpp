// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/hourlycallcounts.h"

#include "ringdesk/core/sqldialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool fail(const QSqlQuery& q, const QString& statement, QString* error)
{
    if (error)
        *error = q.lastError().text() + u'\n' + statement;
    return false;
}

// The statements below name tables and columns as {Name}: quoted here for the engine. Every name
// comes from the statements themselves.
QString quoted(const SqlDialect& d, const QString& text)
{
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at) + d.quote(m.captured(1));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// The triggers that count the calls of contacts added and deleted; earlier versions ran a trigger per
// contact under other names, which a desk of this version replaces.
constexpr const char* kContactsAdded = "tr_Users_hourly_added";
constexpr const char* kContactsRemoved = "tr_Users_hourly_removed";

}  // namespace

HourlyCallCounts::HourlyCallCounts(QSqlDatabase db, const SqlDialect& dialect) : m_db(std::move(db)), m_d(dialect)
{
}

bool HourlyCallCounts::exists() const
{
    return m_db.tables().contains(QString::fromLatin1(kTable), Qt::CaseInsensitive);
}

QStringList HourlyCallCounts::createStatements() const
{
    const bool pg = m_d.engine() == SqlEngine::Postgres;
    return {quoted(m_d, QStringLiteral("CREATE TABLE {CallsPerHour} ({Day} %1 NOT NULL, {Hour} integer NOT NULL, "
                                       "{Calls} integer NOT NULL, {Handled} integer NOT NULL, "
                                       "{Known} integer NOT NULL, PRIMARY KEY ({Day}, {Hour}))")
                                .arg(pg ? QStringLiteral("date") : QStringLiteral("text")))};
}

// SQLite: one trigger per event. A call's hour is cut from its stored text as the plain grouping
// does; a call without a time counts nowhere (no range finds it).
QStringList HourlyCallCounts::sqliteTriggers() const
{
    const auto handled = [](const char* row) {
        return QStringLiteral("(CASE WHEN COALESCE(%1.{Done}, 0) = 0 THEN 0 ELSE 1 END)").arg(QLatin1String(row));
    };
    const auto known = [](const char* row) {
        return QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM {Users} u WHERE u.{ID} = %1.{UserID}) THEN 1 ELSE 0 END)")
            .arg(QLatin1String(row));
    };
    const auto bucket = [](const char* row) {
        return QStringLiteral("{Day} = substr(%1.{CTime}, 1, 10) AND {Hour} = CAST(substr(%1.{CTime}, 12, 2) AS INTEGER)")
            .arg(QLatin1String(row));
    };
    const QString add = QStringLiteral(
                            "INSERT INTO {CallsPerHour} ({Day}, {Hour}, {Calls}, {Handled}, {Known}) "
                            "SELECT substr(NEW.{CTime}, 1, 10), CAST(substr(NEW.{CTime}, 12, 2) AS INTEGER), 1, %1, %2 "
                            "WHERE NEW.{CTime} IS NOT NULL ON CONFLICT ({Day}, {Hour}) DO UPDATE SET "
                            "{Calls} = {Calls} + 1, {Handled} = {Handled} + excluded.{Handled}, "
                            "{Known} = {Known} + excluded.{Known};")
                            .arg(handled("NEW"), known("NEW"));
    const QString remove = QStringLiteral("UPDATE {CallsPerHour} SET {Calls} = {Calls} - 1, {Handled} = {Handled} - %1, "
                                          "{Known} = {Known} - %2 WHERE %3;")
                               .arg(handled("OLD"), known("OLD"), bucket("OLD"));
    // A contact that comes or goes changes the known calls of every hour its calls fall in. Grouped
    // first: an IN over the contact's calls made SQLite look at every hour per contact deleted.
    const auto contactCalls = [](const char* row, const char* sign) {
        return QStringLiteral("UPDATE {CallsPerHour} SET {Known} = {Known} %2 g.n FROM (SELECT "
                              "substr(l.{CTime}, 1, 10) AS d, CAST(substr(l.{CTime}, 12, 2) AS INTEGER) AS h, "
                              "COUNT(*) AS n FROM {Logs} l WHERE l.{UserID} = %1.{ID} GROUP BY 1, 2) g "
                              "WHERE {Day} = g.d AND {Hour} = g.h;")
            .arg(QLatin1String(row), QLatin1String(sign));
    };
    const auto trigger = [this](const char* name, const QString& event, const QString& body) {
        return quoted(m_d, QStringLiteral("CREATE TRIGGER IF NOT EXISTS {%1} AFTER %2 BEGIN %3 END")
                               .arg(QLatin1String(name), event, body));
    };
    // A contact no call links to changes nothing: most contacts of an import are such, and the check is
    // one look-up in the calls' link index where the update would group their calls.
    const auto linked = [](const char* row) {
        return QStringLiteral(" WHEN EXISTS (SELECT 1 FROM {Logs} l WHERE l.{UserID} = %1.{ID})").arg(QLatin1String(row));
    };
    return {trigger("tr_Logs_hourly_insert", QStringLiteral("INSERT ON {Logs}"), add),
            trigger("tr_Logs_hourly_delete", QStringLiteral("DELETE ON {Logs}"), remove),
            trigger("tr_Logs_hourly_update", QStringLiteral("UPDATE OF {CTime}, {Done}, {UserID} ON {Logs}"), remove + add),
            trigger(kContactsAdded, QStringLiteral("INSERT ON {Users}") + linked("NEW"), contactCalls("NEW", "+")),
            trigger(kContactsRemoved, QStringLiteral("DELETE ON {Users}") + linked("OLD"), contactCalls("OLD", "-")),
            trigger("tr_Users_hourly_update", QStringLiteral("UPDATE OF {ID} ON {Users}"),
                    contactCalls("OLD", "-") + contactCalls("NEW", "+"))};
}

// PostgreSQL: calls are counted once per statement from its transition tables, grouped by hour
// first (a maintenance delete of a year's calls updates a few thousand rows, not one per call); each
// hour is then updated through its key. Contacts are counted per row through the calls' link index.
QStringList HourlyCallCounts::postgresTriggers() const
{
    const auto grouped = [](const char* rows) {
        return QStringLiteral("SELECT CAST(r.{CTime} AS date) AS d, CAST(EXTRACT(HOUR FROM r.{CTime}) AS integer) AS h, "
                              "COUNT(*) AS calls, SUM(CASE WHEN COALESCE(r.{Done}, FALSE) THEN 1 ELSE 0 END) AS handled, "
                              "SUM(CASE WHEN EXISTS (SELECT 1 FROM {Users} u WHERE u.{ID} = r.{UserID}) THEN 1 ELSE 0 END) "
                              "AS known FROM %1 r WHERE r.{CTime} IS NOT NULL GROUP BY 1, 2")
            .arg(QLatin1String(rows));
    };
    const QString calls =
        QStringLiteral("CREATE OR REPLACE FUNCTION {CallsPerHour_calls}() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "DECLARE g record; BEGIN "
                       "IF TG_OP <> 'INSERT' THEN FOR g IN %1 LOOP "
                       "UPDATE {CallsPerHour} SET {Calls} = {Calls} - g.calls, {Handled} = {Handled} - g.handled, "
                       "{Known} = {Known} - g.known WHERE {Day} = g.d AND {Hour} = g.h; END LOOP; END IF; "
                       "IF TG_OP <> 'DELETE' THEN "
                       "INSERT INTO {CallsPerHour} AS c ({Day}, {Hour}, {Calls}, {Handled}, {Known}) %2 "
                       "ON CONFLICT ({Day}, {Hour}) DO UPDATE SET {Calls} = c.{Calls} + excluded.{Calls}, "
                       "{Handled} = c.{Handled} + excluded.{Handled}, {Known} = c.{Known} + excluded.{Known}; END IF; "
                       "RETURN NULL; END $$")
            .arg(grouped("old_calls"), grouped("new_calls"));
    // The known calls of each hour moved by the calls of the contacts that the source gives.
    const auto contactCalls = [](const QString& source, const char* sign) {
        return QStringLiteral("FOR g IN SELECT CAST(l.{CTime} AS date) AS d, CAST(EXTRACT(HOUR FROM l.{CTime}) AS integer) "
                              "AS h, COUNT(*) AS n FROM %1 AND l.{CTime} IS NOT NULL GROUP BY 1, 2 LOOP "
                              "UPDATE {CallsPerHour} SET {Known} = {Known} %2 g.n WHERE {Day} = g.d AND {Hour} = g.h; "
                              "END LOOP; ")
            .arg(source, QLatin1String(sign));
    };
    const auto ofRow = [](const char* row) {
        return QStringLiteral("{Logs} l WHERE l.{UserID} = %1.{ID}").arg(QLatin1String(row));
    };
    const auto ofRows = [](const char* rows) {
        return QStringLiteral("%1 c JOIN {Logs} l ON l.{UserID} = c.{ID} WHERE TRUE").arg(QLatin1String(rows));
    };
    const QString contacts =
        QStringLiteral("CREATE OR REPLACE FUNCTION {CallsPerHour_contacts}() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "DECLARE g record; BEGIN "
                       "IF TG_OP = 'UPDATE' AND OLD.{ID} = NEW.{ID} THEN RETURN NULL; END IF; "
                       "IF TG_OP <> 'INSERT' THEN %1END IF; IF TG_OP <> 'DELETE' THEN %2END IF; RETURN NULL; END $$")
            .arg(contactCalls(ofRow("OLD"), "-"), contactCalls(ofRow("NEW"), "+"));
    // Contacts added or deleted are counted once per statement, joined with their calls: a row
    // trigger would run for each of an import's hundred thousand contacts.
    const QString contactStatements =
        QStringLiteral("CREATE OR REPLACE FUNCTION {CallsPerHour_contact_rows}() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "DECLARE g record; BEGIN IF TG_OP = 'DELETE' THEN %1ELSE %2END IF; RETURN NULL; END $$")
            .arg(contactCalls(ofRows("old_contacts"), "-"), contactCalls(ofRows("new_contacts"), "+"));
    const auto onContacts = [](const char* name, const char* event, const char* rows) {
        return QStringLiteral("CREATE OR REPLACE TRIGGER {%1} AFTER %2 ON {Users} REFERENCING %3 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION {CallsPerHour_contact_rows}()")
            .arg(QLatin1String(name), QLatin1String(event), QLatin1String(rows));
    };
    const auto onCalls = [](const char* name, const char* event, const char* tables) {
        return QStringLiteral("CREATE OR REPLACE TRIGGER {%1} AFTER %2 ON {Logs} REFERENCING %3 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION {CallsPerHour_calls}()")
            .arg(QLatin1String(name), QLatin1String(event), QLatin1String(tables));
    };
    QStringList statements{
        calls, contacts, contactStatements,
        onCalls("tr_Logs_hourly_insert", "INSERT", "NEW TABLE AS new_calls"),
        onCalls("tr_Logs_hourly_delete", "DELETE", "OLD TABLE AS old_calls"),
        onCalls("tr_Logs_hourly_update", "UPDATE", "OLD TABLE AS old_calls NEW TABLE AS new_calls"),
        onContacts(kContactsAdded, "INSERT", "NEW TABLE AS new_contacts"),
        onContacts(kContactsRemoved, "DELETE", "OLD TABLE AS old_contacts"),
        // The server takes no transition table on a trigger with a column list: a changed key stays per row.
        QStringLiteral("CREATE OR REPLACE TRIGGER {tr_Users_hourly} AFTER UPDATE OF {ID} ON {Users} "
                       "FOR EACH ROW EXECUTE FUNCTION {CallsPerHour_contacts}()")};
    for (QString& statement : statements)
        statement = quoted(m_d, statement);
    return statements;
}

// The calls stored before the table existed, counted once.
QString HourlyCallCounts::fillStatement() const
{
    const bool pg = m_d.engine() == SqlEngine::Postgres;
    const QString day = pg ? QStringLiteral("CAST(l.{CTime} AS date)") : QStringLiteral("substr(l.{CTime}, 1, 10)");
    const QString hour = pg ? QStringLiteral("CAST(EXTRACT(HOUR FROM l.{CTime}) AS integer)")
                            : QStringLiteral("CAST(substr(l.{CTime}, 12, 2) AS INTEGER)");
    const QString handled = pg ? QStringLiteral("CASE WHEN COALESCE(l.{Done}, FALSE) THEN 1 ELSE 0 END")
                               : QStringLiteral("CASE WHEN COALESCE(l.{Done}, 0) = 0 THEN 0 ELSE 1 END");
    return quoted(m_d, QStringLiteral("INSERT INTO {CallsPerHour} ({Day}, {Hour}, {Calls}, {Handled}, {Known}) "
                                      "SELECT %1, %2, COUNT(*), SUM(%3), SUM(CASE WHEN u.{ID} IS NULL THEN 0 ELSE 1 END) "
                                      "FROM {Logs} l LEFT JOIN {Users} u ON u.{ID} = l.{UserID} "
                                      "WHERE l.{CTime} IS NOT NULL GROUP BY 1, 2")
                           .arg(day, hour, handled));
}

// PostgreSQL: other desks must neither write calls between the counting and the triggers (their rows
// would be missed) nor create the same table at once.
bool HourlyCallCounts::lockAgainstOtherWriters(QString* error)
{
    if (m_d.engine() != SqlEngine::Postgres)
        return true;
    for (const QString& statement : {QStringLiteral("SELECT pg_advisory_xact_lock(1380535880)"),
                                     quoted(m_d, QStringLiteral("LOCK TABLE {Logs}, {Users} IN SHARE MODE"))}) {
        QSqlQuery q(m_db);
        if (!q.exec(statement))
            return fail(q, statement, error);
    }
    return true;
}

bool HourlyCallCounts::isCurrent() const
{
    if (!exists())
        return false;
    // The name as the catalogue keeps it: the dialect's quoting, which may fold its case, undone.
    QString stored = m_d.quote(QString::fromLatin1(kContactsAdded));
    stored = stored.mid(1, stored.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QSqlQuery q(m_db);
    if (m_d.engine() == SqlEngine::Postgres) {
        q.prepare(QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgname = ? AND tgrelid = to_regclass(?)"));
        q.addBindValue(stored);
        q.addBindValue(m_d.quote(QStringLiteral("Users")));
    } else {
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?"));
        q.addBindValue(stored);
    }
    return q.exec() && q.next();
}

// Triggers of earlier versions that the current ones replace (on PostgreSQL they are replaced in place).
QStringList HourlyCallCounts::retiredTriggerStatements() const
{
    if (m_d.engine() == SqlEngine::Postgres)
        return {};
    return {quoted(m_d, QStringLiteral("DROP TRIGGER IF EXISTS {tr_Users_hourly_insert}")),
            quoted(m_d, QStringLiteral("DROP TRIGGER IF EXISTS {tr_Users_hourly_delete}"))};
}

bool HourlyCallCounts::ensure(QString* error)
{
    if (isCurrent())
        return true;
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    bool ok = lockAgainstOtherWriters(error);
    // Another desk may have made or renewed them while this one waited.
    QStringList statements;
    const QStringList triggers = m_d.engine() == SqlEngine::Postgres ? postgresTriggers() : sqliteTriggers();
    if (!exists())
        statements = createStatements() + triggers + QStringList{fillStatement()};
    else if (!isCurrent())
        statements = retiredTriggerStatements() + triggers;  // in one transaction: no change counted twice or lost
    for (const QString& statement : ok ? statements : QStringList()) {
        QSqlQuery q(m_db);
        if (!q.exec(statement)) {
            ok = fail(q, statement, error);
            break;
        }
    }
    if (ok && m_db.commit())
        return true;
    if (ok && error)
        *error = m_db.lastError().text();
    m_db.rollback();
    return false;
}

bool HourlyCallCounts::read(const QDate& from, const QDate& to, CallStatistics* out, QString* error) const
{
    const bool pg = m_d.engine() == SqlEngine::Postgres;
    const QString day = pg ? QStringLiteral("CAST(%1 AS date)") : QStringLiteral("%1");
    const QString sql = quoted(m_d, QStringLiteral("SELECT {Day}, {Hour}, {Calls}, {Handled}, {Known} FROM {CallsPerHour} "
                                                   "WHERE {Day} >= %1 AND {Day} <= %2 AND {Calls} > 0")
                                        .arg(day.arg(QStringLiteral(":from")), day.arg(QStringLiteral(":to"))));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(q, sql, error);
    q.bindValue(QStringLiteral(":from"), from.toString(Qt::ISODate));
    q.bindValue(QStringLiteral(":to"), to.toString(Qt::ISODate));
    if (!q.exec())
        return fail(q, sql, error);
    while (q.next()) {
        const QDate dayOf = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
        const int hour = q.value(1).toInt();
        const int calls = q.value(2).toInt();
        out->total += calls;
        out->handled += q.value(3).toInt();
        out->known += q.value(4).toInt();
        if (hour >= 0 && hour < 24)
            out->perHour[size_t(hour)] += calls;
        if (dayOf.isValid())
            out->perDay[dayOf] += calls;
    }
    return true;
}

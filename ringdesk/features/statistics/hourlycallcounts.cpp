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

}  // namespace

HourlyCallCounts::HourlyCallCounts(QSqlDatabase db, const SqlDialect& dialect) : m_db(std::move(db)), m_d(dialect)
{
}

// The statements below name tables and columns as {Name}: quoted here for the engine. Every name
// comes from the statements themselves.
static QString quoted(const SqlDialect& d, const QString& text)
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
    // A contact that comes or goes changes the known calls of every hour its calls fall in.
    const auto contactCalls = [](const char* row, const char* sign) {
        return QStringLiteral("UPDATE {CallsPerHour} SET {Known} = {Known} %2 (SELECT COUNT(*) FROM {Logs} l "
                              "WHERE l.{UserID} = %1.{ID} AND {Day} = substr(l.{CTime}, 1, 10) AND "
                              "{Hour} = CAST(substr(l.{CTime}, 12, 2) AS INTEGER)) WHERE ({Day}, {Hour}) IN (SELECT "
                              "substr(l.{CTime}, 1, 10), CAST(substr(l.{CTime}, 12, 2) AS INTEGER) FROM {Logs} l "
                              "WHERE l.{UserID} = %1.{ID});")
            .arg(QLatin1String(row), QLatin1String(sign));
    };
    const auto trigger = [this](const char* name, const QString& event, const QString& body) {
        return quoted(m_d, QStringLiteral("CREATE TRIGGER IF NOT EXISTS {%1} AFTER %2 BEGIN %3 END")
                               .arg(QLatin1String(name), event, body));
    };
    return {trigger("tr_Logs_hourly_insert", QStringLiteral("INSERT ON {Logs}"), add),
            trigger("tr_Logs_hourly_delete", QStringLiteral("DELETE ON {Logs}"), remove),
            trigger("tr_Logs_hourly_update", QStringLiteral("UPDATE OF {CTime}, {Done}, {UserID} ON {Logs}"), remove + add),
            trigger("tr_Users_hourly_insert", QStringLiteral("INSERT ON {Users}"), contactCalls("NEW", "+")),
            trigger("tr_Users_hourly_delete", QStringLiteral("DELETE ON {Users}"), contactCalls("OLD", "-")),
            trigger("tr_Users_hourly_update", QStringLiteral("UPDATE OF {ID} ON {Users}"),
                    contactCalls("OLD", "-") + contactCalls("NEW", "+"))};
}

// PostgreSQL: one function per table, run after each row.
QStringList HourlyCallCounts::postgresTriggers() const
{
    const auto bucket = [](const char* row) {
        return QStringLiteral("CAST(%1.{CTime} AS date), CAST(EXTRACT(HOUR FROM %1.{CTime}) AS integer)").arg(QLatin1String(row));
    };
    const auto handled = [](const char* row) {
        return QStringLiteral("(CASE WHEN COALESCE(%1.{Done}, FALSE) THEN 1 ELSE 0 END)").arg(QLatin1String(row));
    };
    const auto known = [](const char* row) {
        return QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM {Users} u WHERE u.{ID} = %1.{UserID}) THEN 1 ELSE 0 END)")
            .arg(QLatin1String(row));
    };
    const QString logs = QStringLiteral(
        "CREATE OR REPLACE FUNCTION {CallsPerHour_calls}() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP <> 'INSERT' AND OLD.{CTime} IS NOT NULL THEN "
        "UPDATE {CallsPerHour} SET {Calls} = {Calls} - 1, {Handled} = {Handled} - %2, {Known} = {Known} - %3 "
        "WHERE ({Day}, {Hour}) = (%1); END IF; "
        "IF TG_OP <> 'DELETE' AND NEW.{CTime} IS NOT NULL THEN "
        "INSERT INTO {CallsPerHour} AS c ({Day}, {Hour}, {Calls}, {Handled}, {Known}) VALUES (%4, 1, %5, %6) "
        "ON CONFLICT ({Day}, {Hour}) DO UPDATE SET {Calls} = c.{Calls} + 1, {Handled} = c.{Handled} + excluded.{Handled}, "
        "{Known} = c.{Known} + excluded.{Known}; END IF; "
        "RETURN NULL; END $$")
                             .arg(bucket("OLD"), handled("OLD"), known("OLD"), bucket("NEW"), handled("NEW"), known("NEW"));
    const auto contactCalls = [](const char* row, const char* sign) {
        return QStringLiteral("UPDATE {CallsPerHour} c SET {Known} = c.{Known} %2 g.n FROM (SELECT "
                              "CAST(l.{CTime} AS date) AS d, CAST(EXTRACT(HOUR FROM l.{CTime}) AS integer) AS h, "
                              "COUNT(*) AS n FROM {Logs} l WHERE l.{UserID} = %1.{ID} AND l.{CTime} IS NOT NULL "
                              "GROUP BY 1, 2) g WHERE c.{Day} = g.d AND c.{Hour} = g.h; ")
            .arg(QLatin1String(row), QLatin1String(sign));
    };
    const QString users = QStringLiteral(
        "CREATE OR REPLACE FUNCTION {CallsPerHour_contacts}() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP <> 'INSERT' THEN %1END IF; IF TG_OP <> 'DELETE' THEN %2END IF; RETURN NULL; END $$")
                              .arg(contactCalls("OLD", "-"), contactCalls("NEW", "+"));
    return {quoted(m_d, logs), quoted(m_d, users),
            quoted(m_d, QStringLiteral("CREATE OR REPLACE TRIGGER {tr_Logs_hourly} AFTER INSERT OR DELETE OR UPDATE OF {CTime}, "
                                       "{Done}, {UserID} ON {Logs} FOR EACH ROW EXECUTE FUNCTION {CallsPerHour_calls}()")),
            quoted(m_d, QStringLiteral("CREATE OR REPLACE TRIGGER {tr_Users_hourly} AFTER INSERT OR DELETE OR UPDATE OF {ID} "
                                       "ON {Users} FOR EACH ROW EXECUTE FUNCTION {CallsPerHour_contacts}()"))};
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

bool HourlyCallCounts::ensure(QString* error)
{
    if (exists())
        return true;
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    bool ok = lockAgainstOtherWriters(error);
    if (ok && !exists()) {  // another desk may have made it while this one waited
        const QStringList triggers = m_d.engine() == SqlEngine::Postgres ? postgresTriggers() : sqliteTriggers();
        for (const QString& statement : createStatements() + triggers + QStringList{fillStatement()}) {
            QSqlQuery q(m_db);
            if (!q.exec(statement)) {
                ok = fail(q, statement, error);
                break;
            }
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

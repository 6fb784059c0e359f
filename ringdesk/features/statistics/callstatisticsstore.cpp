// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/callstatisticsstore.h"

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/statistics/hourlycallcounts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Prepares sql, binds the range bounds to :from and :to and runs it, so every statement passed
// here must use both placeholders. On a failed prepare or exec the driver's message goes into
// error when one is given, and false comes back.
bool run(QSqlQuery& q, const QString& sql, const CallStatisticsStore::Bounds& range, QString* error)
{
    // The rows are read once, in order, with next.
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        q.bindValue(QStringLiteral(":from"), range.from);
        q.bindValue(QStringLiteral(":to"), range.to);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace

CallStatisticsStore::CallStatisticsStore(QSqlDatabase db, const SqlDialect& dialect)
    : m_db(std::move(db)), m_d(dialect)
{
}

CallStatisticsStore::Bounds CallStatisticsStore::boundsOf(const QDate& from, const QDate& to)
{
    // Half-open range: for a first day D and a last day E the texts are D at 00:00 and the day
    // after E at 00:00, so the strict "<" in inRange still takes every time of E, its last second
    // included.
    return {SqlDialect::dateText(from.startOfDay()), SqlDialect::dateText(to.addDays(1).startOfDay())};
}

bool CallStatisticsStore::compute(const QDate& from, const QDate& to, CallStatistics* out, QString* error) const
{
    // Short-circuits: when the first part fails the top callers are not counted, and out keeps
    // whatever the first part had written.
    return countAllButTopCallers(from, to, out, error) && countTopCallers(from, to, &out->topCallers, error);
}

bool CallStatisticsStore::countAllButTopCallers(const QDate& from, const QDate& to, CallStatistics* out,
                                                QString* error) const
{
    *out = CallStatistics{};
    out->from = from;
    out->to = to;
    // The totals, hours and days come from the counts kept per hour; the people are grouped here.
    HourlyCallCounts hourly(m_db, m_d);
    // ensure must come before read. read adds onto out's totals, hours and days instead of setting
    // them, which is why out was reset first. The people are counted last.
    return hourly.ensure(error) && hourly.read(from, to, out, error) &&
           countPeople(boundsOf(from, to), out, error);
}

QString CallStatisticsStore::inRange(const QString& alias) const
{
    // Builds "alias.CTime >= :from AND alias.CTime < :to", each placeholder passed through the
    // dialect's dateParam; the strict upper bound pairs with the day after in boundsOf.
    const QString time = alias + u'.' + m_d.quote(QStringLiteral("CTime"));
    return time + QStringLiteral(" >= ") + m_d.dateParam(QStringLiteral(":from")) + QStringLiteral(" AND ") +
           time + QStringLiteral(" < ") + m_d.dateParam(QStringLiteral(":to"));
}

// Two steps: the grouping over the range carries only the number and its count (the bulk of the
// work: a group per caller); the newest call and the contact are then looked up for the twenty.
bool CallStatisticsStore::countTopCallers(const QDate& from, const QDate& to, QVector<TopCaller>* out,
                                          QString* error) const
{
    out->clear();
    const Bounds range = boundsOf(from, to);
    const auto q_ = [this](const char* name) { return m_d.quote(QString::fromLatin1(name)); };
    // Groups the range's calls by number, most calls first and ties by number, and hands the
    // statement with kTopCallers to the dialect's firstRows.
    const QString top = m_d.firstRows(QStringLiteral("SELECT l.") + q_("Tele") + QStringLiteral(" AS tele, COUNT(*) AS calls FROM ") +
                                          q_("Logs") + QStringLiteral(" l WHERE ") + inRange(QStringLiteral("l")) +
                                          QStringLiteral(" GROUP BY l.") + q_("Tele") +
                                          QStringLiteral(" ORDER BY calls DESC, tele"),
                                      kTopCallers);
    QSqlQuery q(m_db);
    if (!run(q, top, range, error))
        return false;
    QStringList numbers;
    QVector<bool> withoutNumber;  // calls without a number form a group of their own
    while (q.next()) {
        TopCaller c;
        c.number = q.value(0).toString();
        c.calls = q.value(1).toInt();
        // A NULL number reads back as an empty string, so its NULL flag is kept apart: a group of
        // empty-text numbers and the group of calls without a number stay two entries.
        withoutNumber << q.value(0).isNull();
        if (!withoutNumber.back())
            numbers << c.number;
        *out << c;
    }
    const bool noNumber = withoutNumber.contains(true);
    if (out->isEmpty())
        return true;

    QStringList places;
    for (int i = 0; i < numbers.size(); ++i)
        places << QStringLiteral(":t%1").arg(i);
    const QString tele = QStringLiteral("l.") + q_("Tele");
    // NULL never matches IN, so calls without a number are reached only by the IS NULL branch
    // added below. When that group is the only entry, "1 = 0" keeps the condition well formed.
    // Example: numbers A and B plus the NULL group give "(l.Tele IN (:t0,:t1) OR l.Tele IS NULL)".
    QString which = numbers.isEmpty() ? QStringLiteral("1 = 0") : tele + QStringLiteral(" IN (") + places.join(u',') + u')';
    if (noNumber)
        which = u'(' + which + QStringLiteral(" OR ") + tele + QStringLiteral(" IS NULL)");
    // Per number, the highest call ID is taken as the newest call and the highest UserID as its
    // contact. The LEFT JOIN keeps a number whose contact no longer exists, with NULL contact
    // columns.
    const QString sql = QStringLiteral("SELECT g.tele, g.lastid, u.") + q_("ID") + QStringLiteral(", u.") + q_("User") +
                        QStringLiteral(", u.") + q_("Corp") + QStringLiteral(" FROM (SELECT ") + tele +
                        QStringLiteral(" AS tele, MAX(l.") + q_("ID") + QStringLiteral(") AS lastid, MAX(l.") + q_("UserID") +
                        QStringLiteral(") AS uid FROM ") + q_("Logs") + QStringLiteral(" l WHERE ") +
                        inRange(QStringLiteral("l")) + QStringLiteral(" AND ") + which + QStringLiteral(" GROUP BY ") + tele +
                        QStringLiteral(") g LEFT JOIN ") + q_("Users") + QStringLiteral(" u ON u.") + q_("ID") +
                        QStringLiteral(" = g.uid");
    QSqlQuery details(m_db);
    details.setForwardOnly(true);
    bool ok = details.prepare(sql);
    if (ok) {
        details.bindValue(QStringLiteral(":from"), range.from);
        details.bindValue(QStringLiteral(":to"), range.to);
        for (int i = 0; i < numbers.size(); ++i)
            details.bindValue(places[i], numbers[i]);
        ok = details.exec();
    }
    if (!ok) {
        if (error)
            *error = details.lastError().text();
        return false;
    }
    while (details.next()) {
        const bool isNull = details.value(0).isNull();
        const QString number = details.value(0).toString();
        for (int i = 0; i < out->size(); ++i) {
            TopCaller& c = (*out)[i];
            // Each detail row goes to the entries with the same null-ness and, for real numbers,
            // the same text; both sides hold at most the top entries, so this nested scan stays
            // small.
            if (withoutNumber[i] != isNull || (!isNull && c.number != number))
                continue;
            c.lastCallId = details.value(1).toString();
            // A NULL from the LEFT JOIN leaves contactId empty, the header's sign for no contact.
            c.contactId = details.value(2).isNull() ? QString() : details.value(2).toString();
            c.name = details.value(3).toString();
            c.company = details.value(4).toString();
        }
    }
    return true;
}

// Operators and recorders in one pass over the range: grouped first by the pair (a handful of
// people, so a handful of pairs), then each side summed from the pairs.
bool CallStatisticsStore::countPeople(const Bounds& range, CallStatistics* out, QString* error) const
{
    // A person counts only under a name that is neither NULL nor empty.
    const auto named = [](const QString& column) {
        return QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(column);
    };
    // One half of the union: sums the pairs per person on one side. which is 0 for operators and 1
    // for recorders, and tells the rows apart when they are read.
    const auto side = [&named](int which, const QString& column) {
        return QStringLiteral("SELECT %1, %2, SUM(n), SUM(h) FROM pairs WHERE %3 GROUP BY %2")
            .arg(QString::number(which), column, named(column));
    };
    const QString operater = QStringLiteral("l.") + m_d.quote(QStringLiteral("Operater"));
    const QString recorder = QStringLiteral("l.") + m_d.quote(QStringLiteral("Recorder"));
    // pairs groups the range's calls by operator and recorder, keeping calls with at least one
    // named side; h counts the calls notHandled does not flag, that is the handled ones. "ORDER BY
    // 1, 3 DESC, 2" puts operators before recorders, each busiest first and then by name. Example:
    // a call with operator A and no recorder adds to A's operator row only.
    const QString sql =
        QStringLiteral("WITH pairs AS (SELECT %1 AS o, %2 AS r, COUNT(*) AS n, SUM(CASE WHEN %3 THEN 0 ELSE 1 END) "
                       "AS h FROM %4 l WHERE %5 AND (%6 OR %7) GROUP BY 1, 2) %8 UNION ALL %9 ORDER BY 1, 3 DESC, 2")
            .arg(operater, recorder, m_d.notHandled(), m_d.quote(QStringLiteral("Logs")), inRange(QStringLiteral("l")),
                 named(operater), named(recorder), side(0, QStringLiteral("o")), side(1, QStringLiteral("r")));
    QSqlQuery q(m_db);
    if (!run(q, sql, range, error))
        return false;
    // The rows arrive already ordered, so appending keeps each list most calls first.
    while (q.next())
        (q.value(0).toInt() == 0 ? out->operators : out->recorders)
            .append({q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
    return true;
}

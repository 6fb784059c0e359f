// SPDX-License-Identifier: GPL-3.0-or-later
// Times the client's database work on a full-size database: 100,000 contacts and 1,000,000 calls.
// Operations: logging a call, the caller look-up over the six telephone columns (a number present and
// a number absent), and the latest-calls list. Prints median and 99th percentile per engine.
//
//   ringdesk_db_bench [--contacts N] [--calls N] [--engines sqlite,postgres]
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created (scripts/test.d/postgres.sh starts one).
#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/sqldialect.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;

// One printed result: the engine, the operation, the number of runs, and the median and 99th
// percentile in milliseconds.
struct Row {
    QString engine, operation;
    int runs;
    double medianMs, p99Ms;
};

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Calls op with the run index 0..runs−1, timing each call. It sorts the times and picks the value
// at index round(q × (n − 1)), capped at n − 1. With 200 runs, the median is at index round(99.5)
// = 100 and p99 at round(197.01) = 197.
Row measure(const QString& engine, const QString& operation, int runs, const std::function<void(int)>& op)
{
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        op(i);
        ms.push_back(msSince(t0));
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min<size_t>(ms.size() - 1, size_t(q * (ms.size() - 1) + 0.5))];
    };
    return {engine, operation, runs, at(0.5), at(0.99)};
}

[[noreturn]] void die(const QString& what, const QSqlError& error)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(error.text()));
    std::exit(1);
}

// Telephone number k of contact i: distinct, realistic lengths, some columns empty.
QString contactTele(int i, int k)
{
    if (k > 2 && (i + k) % 3 != 0)
        return QString();
    static const char* prefixes[] = {"0755-", "139", "010-", "020-", "0755-8", "400"};
    return QString::fromLatin1(prefixes[k - 1]) + QString::number(10000000 + i * 7 + k).right(8);
}

// Inserts contacts and then calls, in statements of up to 250 rows, all in one transaction. With
// 1,001 contacts, the last statement carries one row.
void fill(QSqlDatabase& db, const SqlDialect& d, int contacts, int calls)
{
    constexpr int kBatch = 250;
    if (!db.transaction())
        die(QStringLiteral("begin"), db.lastError());
    // Contacts, kBatch rows per statement.
    const QString usersHead =
        QStringLiteral("INSERT INTO ") + d.quote(QStringLiteral("Users")) + QStringLiteral(" (") +
        d.quote(QStringLiteral("User")) +
        QStringLiteral(", Corp, Tele1, Tele2, Tele3, Tele4, Tele5, Tele6, CDate) VALUES ");
    for (int start = 0; start < contacts; start += kBatch) {
        const int n = std::min(kBatch, contacts - start);
        QStringList rows;
        for (int r = 0; r < n; ++r)
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ") + d.dateParam(QStringLiteral("?")) + u')';
        QSqlQuery q(db);
        q.prepare(usersHead + rows.join(QStringLiteral(", ")));
        for (int r = 0; r < n; ++r) {
            const int i = start + r;
            q.addBindValue(QStringLiteral("客户%1").arg(i));
            q.addBindValue(QStringLiteral("公司%1").arg(i % 5000));
            for (int k = 1; k <= 6; ++k)
                q.addBindValue(contactTele(i, k));
            q.addBindValue(QStringLiteral("2023-01-01 08:00:00"));
        }
        if (!q.exec())
            die(QStringLiteral("insert contacts"), q.lastError());
    }
    // Calls: numbers of known contacts mostly, one per 20 s, 40 % handled.
    const QString logsHead = QStringLiteral("INSERT INTO Logs (Tele, CTime, Done, UserID) VALUES ");
    const QDateTime t0(QDate(2023, 1, 1), QTime(0, 0));
    for (int start = 0; start < calls; start += kBatch) {
        const int n = std::min(kBatch, calls - start);
        QStringList rows;
        for (int r = 0; r < n; ++r)
            rows << QStringLiteral("(?, ") + d.dateParam(QStringLiteral("?")) + QStringLiteral(", ?, ?)");
        QSqlQuery q(db);
        q.prepare(logsHead + rows.join(QStringLiteral(", ")));
        for (int r = 0; r < n; ++r) {
            const int i = start + r;
            // i is converted to unsigned for the product, so it wraps instead of overflowing, and
            // the remainder keeps contact in 0..contacts−1.
            const int contact = (i * 2654435761u) % contacts;
            // Every tenth call comes from a number built as "0" followed by 20,000,000 + i, with a
            // null UserID. The others use the chosen contact's first or second number and store
            // UserID contact + 1. Done is true for i % 5 of 0 or 1, which is two calls in five.
            q.addBindValue(i % 10 == 0 ? QStringLiteral("0%1").arg(20000000 + i)
                                       : contactTele(contact, 1 + i % 2));
            q.addBindValue(SqlDialect::dateText(t0.addSecs(qint64(i) * 20)));
            q.addBindValue(i % 5 < 2);
            q.addBindValue(i % 10 == 0 ? QVariant() : QVariant(contact + 1));
        }
        if (!q.exec())
            die(QStringLiteral("insert calls"), q.lastError());
    }
    if (!db.commit())
        die(QStringLiteral("commit"), db.lastError());
    // ANALYZE runs after the commit so the engine has statistics on the filled tables before
    // timing. Its result is not checked.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// Builds one database, fills it, and times five operations, returning one Row each. For SQLite
// this is a file in a temporary folder. For PostgreSQL it is a scratch database named after this
// process's id, made through an "admin" connection to the postgres database and dropped at the
// end.
std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls)
{
    const SqlDialect& d = dialectFor(engine);
    const QString name =
        engine == SqlEngine::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    ConnectionSettings s;
    QString scratchDb;
    if (engine == SqlEngine::Sqlite) {
        s.useAccess = true;
        s.file = dir.path() + QStringLiteral("/Tele.db");
    } else {
        s.useAccess = false;
        s.host = qEnvironmentVariable("RINGSUITE_PG_HOST");
        s.port = qEnvironmentVariableIntValue("RINGSUITE_PG_PORT");
        s.user = qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres"));
        scratchDb = QStringLiteral("ringdesk_bench_%1").arg(QCoreApplication::applicationPid());
        s.database = QStringLiteral("postgres");
        QSqlDatabase admin = QSqlDatabase::addDatabase(d.driverName(), QStringLiteral("admin"));
        s.applyTo(admin);
        if (!admin.open())
            die(QStringLiteral("connect"), admin.lastError());
        if (!QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + scratchDb))
            die(QStringLiteral("create database"), admin.lastError());
        s.database = scratchDb;
    }
    std::vector<Row> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), QStringLiteral("bench"));
        s.applyTo(db);
        if (!db.open())
            die(QStringLiteral("open"), db.lastError());
        d.prepareSession(db);
        QString error;
        // The schema step runs before fill, which inserts into Users and Logs. A failure ends the
        // run with its message.
        if (!schema::ensure(db, d, &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            std::exit(1);
        }
        auto t0 = Clock::now();
        fill(db, d, contacts, calls);
        std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), contacts, calls,
                    msSince(t0) / 1000);
        std::fflush(stdout);

        // The single seeded generator is shared, in order, by LogCall and the look-ups below. Each
        // run therefore draws the same contacts, as long as the order of the measurements stays
        // the same.
        std::mt19937 rng(7);
        // LogCall: a known caller, one call per 61 s so that every one is stored.
        const QDateTime base(QDate(2025, 1, 1), QTime(0, 0));
        rows.push_back(measure(name, QStringLiteral("LogCall"), 2000, [&](int i) {
            bool stored = false;
            QString err;
            if (!d.logCall(db, contactTele(int(rng() % contacts), 1),
                           SqlDialect::dateText(base.addSecs(qint64(i) * 61)), &stored, &err)) {
                std::fprintf(stderr, "LogCall: %s\n", qPrintable(err));
                std::exit(1);
            }
        }));

        // The caller look-up of the call window: any of the six columns containing the number.
        auto runLookup = [&](const QString& number, bool expectFound) {
            const SqlDialect::Condition c = d.telephoneContains(number);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT * FROM ") + d.quote(QStringLiteral("Users")) +
                      QStringLiteral(" WHERE ") + c.sql);
            for (const auto& v : c.values)
                q.bindValue(v.first, v.second);
            if (!q.exec())
                die(QStringLiteral("lookup"), q.lastError());
            int found = 0;
            while (q.next())
                ++found;
            if ((found > 0) != expectFound) {
                std::fprintf(stderr, "lookup of %s found %d\n", qPrintable(number), found);
                std::exit(1);
            }
        };
        if (qEnvironmentVariableIsSet("RINGDESK_BENCH_EXPLAIN")) {  // how the engine answers the look-up
            const SqlDialect::Condition c = d.telephoneContains(contactTele(17, 1));
            QString sql = c.sql;
            // Each placeholder name in the condition is replaced by the driver's quoted literal of
            // its value. Only the last column of each result row is printed.
            for (const auto& v : c.values) {  // EXPLAIN cannot be prepared: the driver quotes the values
                QSqlField f(QStringLiteral("v"), QMetaType(QMetaType::QString));
                f.setValue(v.second);
                sql.replace(v.first, db.driver()->formatValue(f));
            }
            QSqlQuery q(db);
            if (!q.exec((engine == SqlEngine::Postgres ? QStringLiteral("EXPLAIN ANALYZE ")
                                                       : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                        QStringLiteral("SELECT * FROM ") + d.quote(QStringLiteral("Users")) +
                        QStringLiteral(" WHERE ") + sql))
                std::printf("  explain: %s\n", qPrintable(q.lastError().text()));
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
        }
        rows.push_back(measure(name, QStringLiteral("caller look-up, present"), 200, [&](int) {
            // Columns 1 and 2 are always filled, so the number drawn always belongs to some
            // contact.
            runLookup(contactTele(int(rng() % contacts), 1 + int(rng() % 2)), true);
        }));
        // Run i looks for "99988" followed by 100 + i; for example, run 0 searches for "99988100".
        rows.push_back(measure(name, QStringLiteral("caller look-up, absent"), 200,
                               [&](int i) { runLookup(QStringLiteral("99988%1").arg(100 + i), false); }));

        // The exact match that an index answers, for comparison.
        QStringList eq;
        for (int k = 1; k <= 6; ++k)
            eq << d.quote(QStringLiteral("Tele") + QString::number(k)) + QStringLiteral(" = :e%1").arg(k);
        const QString exact = QStringLiteral("SELECT * FROM ") + d.quote(QStringLiteral("Users")) +
                              QStringLiteral(" WHERE ") + eq.join(QStringLiteral(" OR "));
        rows.push_back(measure(name, QStringLiteral("exact look-up (indexed), present"), 1000, [&](int) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(exact);
            const QString number = contactTele(int(rng() % contacts), 1);
            for (int k = 1; k <= 6; ++k)
                q.bindValue(QStringLiteral(":e%1").arg(k), number);
            // A missing row counts as a failure here too, because every first-column number
            // belongs to a contact.
            if (!q.exec() || !q.next())
                die(QStringLiteral("exact lookup"), q.lastError());
        }));

        // The latest-calls list: the newest ten calls not yet handled.
        const QString latest = d.firstRows(QStringLiteral("SELECT * FROM Logs WHERE ") + d.notHandled() +
                                               QStringLiteral(" ORDER BY ID DESC"),
                                           10);
        rows.push_back(measure(name, QStringLiteral("latest-calls list (10)"), 1000, [&](int) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(latest))
                die(QStringLiteral("latest"), q.lastError());
            int n = 0;
            while (q.next())
                ++n;
            // Anything other than exactly ten rows ends the program with status 1.
            if (n != 10)
                std::exit(1);
        }));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // The inner block closes the admin handle before removeDatabase("admin"). WITH (FORCE) lets
    // the drop proceed even while sessions are still connected to the scratch database.
    if (engine == SqlEngine::Postgres) {
        {
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + scratchDb +
                                  QStringLiteral(" WITH (FORCE)"));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int contacts = 100000;
    int calls = 1000000;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    const QStringList args = app.arguments();
    // Arguments are read as flag-and-value pairs; an unknown flag is skipped with its value. A
    // value that is not a number reads as 0 and fails the check below. --engines takes a
    // comma-separated list such as "sqlite,postgres".
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contacts"))
            contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--engines"))
            engines = args[i + 1].split(u',');
    }
    if (contacts < 1 || calls < 10) {
        std::fprintf(stderr,
                     "usage: ringdesk_db_bench [--contacts N] [--calls N] [--engines sqlite,postgres]\n");
        return 2;
    }
    std::vector<Row> all;
    for (const QString& e : engines) {
        // Without RINGSUITE_PG_HOST, PostgreSQL is reported as skipped rather than failing, so the
        // defaults still run on SQLite alone.
        if (e == QLatin1String("postgres") && qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
            std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
            continue;
        }
        // Any engine name other than "postgres" runs on SQLite.
        const auto rows = runEngine(e == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite,
                                    contacts, calls);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    std::printf("\n| engine | operation | runs | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n");
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.3f | %.3f |\n", qPrintable(r.engine), qPrintable(r.operation), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Time and peak memory to prepare the built-in call list and write its PDF over 10,000 and 100,000
// calls read page by page from a SQLite file (and from PostgreSQL when RINGSUITE_PG_HOST / _PORT /
// _USER name a server where a scratch database may be made), as the call-log query hands them to
// the report. "compose" is the pages' objects alone: the rows read and every text evaluated; the
// rest of "write PDF" is drawing and writing the file.
//
//   bench_report_pdf                          both sizes and engines, each in a fresh process
//   bench_report_pdf --rows N [--engine E]    one size, one engine (sqlite or postgres)
// Runs on the offscreen platform when no display is set: QT_QPA_PLATFORM=offscreen bench_report_pdf
#include "procstatus.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench_report_pdf: %s\n", qUtf8Printable(what));
    std::exit(1);
}

// Resident and peak resident memory of this process, in MiB.
double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The calls in a SQLite file, or in a scratch PostgreSQL database that dropDatabase() removes.
QString scratchDatabase;

void fillSqlite(const QString& file, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(file);
    if (!db.open())
        die(db.lastError().text());
    QSqlQuery q(db);
    const QString create = QStringLiteral("CREATE TABLE Calls (ID INTEGER PRIMARY KEY, Tele TEXT, [User] "
                                          "TEXT, Tele1 TEXT, Rema TEXT, CTime TEXT)");
    const QString fill =
        QStringLiteral(
            "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < %1) "
            "INSERT INTO Calls (Tele, [User], Tele1, Rema, CTime) SELECT '1390000' || printf('%06d', i), "
            "'客户' || i, '010-' || printf('%08d', i), CASE WHEN i % 7 = 0 THEN '回电' ELSE '' END, "
            "datetime('2026-01-01 08:00:00', '+' || i || ' minutes') FROM s")
            .arg(rows);
    // The call log's own index on the call time, as the program's schema has it.
    const QString index = QStringLiteral("CREATE INDEX ix_Calls_CTime ON Calls (CTime)");
    if (!q.exec(create) || !q.exec(fill) || !q.exec(index))
        die(q.lastError().text());
}

QSqlDatabase serverConnection(const QString& name, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("RINGSUITE_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("RINGSUITE_PG_PORT"));
    db.setUserName(qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres")));
    db.setDatabaseName(database);
    if (!db.open())
        die(db.lastError().text());
    return db;
}

void fillPostgres(int rows)
{
    scratchDatabase = QStringLiteral("bench_report_pdf_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = serverConnection(QStringLiteral("admin"), QStringLiteral("postgres"));
        if (!QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + scratchDatabase))
            die(admin.lastError().text());
    }
    QSqlDatabase db = serverConnection(QStringLiteral("bench"), scratchDatabase);
    QSqlQuery q(db);
    const QString create = QStringLiteral(
        "CREATE TABLE calls (id SERIAL PRIMARY KEY, tele VARCHAR(255), \"user\" VARCHAR(255), "
        "tele1 VARCHAR(255), rema VARCHAR(255), ctime TIMESTAMP)");
    const QString fill =
        QStringLiteral("INSERT INTO calls (tele, \"user\", tele1, rema, ctime) "
                       "SELECT '1390000' || lpad(i::text, 6, '0'), '客户' || i, '010-' || lpad(i::text, 8, '0'), "
                       "CASE WHEN i % 7 = 0 THEN '回电' ELSE '' END, "
                       "TIMESTAMP '2026-01-01 08:00:00' + i * INTERVAL '1 minute' FROM generate_series(0, %1) i")
            .arg(rows - 1);
    const QString index = QStringLiteral("CREATE INDEX ix_calls_ctime ON calls (ctime)");
    if (!q.exec(create) || !q.exec(fill) || !q.exec(index) || !q.exec(QStringLiteral("ANALYZE calls")))
        die(q.lastError().text());
}

void dropDatabase()
{
    if (scratchDatabase.isEmpty())
        return;
    QSqlDatabase::database(QStringLiteral("bench")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE ") + scratchDatabase);
}

int runOne(int rows, const QString& engine)
{
    QTemporaryDir dir;
    const bool server = engine == QLatin1String("postgres");
    if (server)
        fillPostgres(rows);
    else
        fillSqlite(dir.filePath(QStringLiteral("calls.db")), rows);
    const double baseline = processStatusMiB("VmRSS:");

    PagedQuery query(QStringLiteral("bench"), dialectFor(server ? SqlEngine::Postgres : SqlEngine::Sqlite));
    query.setSource(QStringLiteral("Calls"));
    query.setOrder(QStringLiteral("CTime"), PagedQuery::Order::Descending);
    auto start = Clock::now();
    if (!query.open())
        die(query.lastError());
    const double open = seconds(start);
    report::PagedQueryDataSet data(query);
    report::Report r;
    r.setLayout(report::callListLayout());
    r.setDataSet(report::kDataSetName, &data);
    r.setVariable(QStringLiteral("QueryCondition"), QString());

    start = Clock::now();
    if (!r.prepare())
        die(r.error());
    const double prepare = seconds(start);
    // The objects of every page alone, read and evaluated as drawing them needs them.
    start = Clock::now();
    qsizetype objects = 0;
    r.readDataInOrder(true);  // as writePdf reads them
    for (int i = 0; i < r.prepared().pageCount(); ++i)
        objects += r.composePage(i).size();
    r.readDataInOrder(false);
    const double compose = seconds(start);
    const QString pdf = dir.filePath(QStringLiteral("calls.pdf"));
    start = Clock::now();
    QString error;
    if (!report::writePdf(r, pdf, &error))
        die(error);
    const double write = seconds(start);

    std::printf(
        "%-8s %7d rows  %5d pages  open (count) %6.3f s  prepare %6.3f s  compose %5.2f s (%lld objects)  "
        "write PDF %6.2f s (%6.0f rows/s)  PDF %5.1f MiB  memory before %5.1f MiB, peak %5.1f MiB\n",
        qPrintable(engine), rows, r.prepared().pageCount(), open, prepare, compose, qlonglong(objects), write,
        rows / write, QFileInfo(pdf).size() / 1048576.0, baseline, processStatusMiB("VmHWM:"));
    std::fflush(stdout);
    query.close();
    dropDatabase();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--rows"));
    const qsizetype engineAt = args.indexOf(QStringLiteral("--engine"));
    const QString engine = engineAt > 0 && engineAt + 1 < args.size() ? args[engineAt + 1] : QStringLiteral("sqlite");
    if (at > 0 && at + 1 < args.size())
        return runOne(args[at + 1].toInt(), engine);
    QStringList engines{QStringLiteral("sqlite")};
    if (qEnvironmentVariableIsSet("RINGSUITE_PG_HOST"))
        engines << QStringLiteral("postgres");
    for (const QString& e : engines) {
        for (int rows : {10000, 100000}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(),
                        {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--engine"), e});
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}

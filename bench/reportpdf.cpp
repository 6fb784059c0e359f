// Time and peak memory to prepare the built-in call list and write its PDF over 10,000 and 100,000
// calls read page by page from a SQLite file, as the call-log query hands them to the report.
//
//   bench_report_pdf                 both sizes, each in a fresh process (peak memory is per process)
//   bench_report_pdf --rows N        one size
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

int runOne(int rows)
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("calls.db")));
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
    const double baseline = processStatusMiB("VmRSS:");

    PagedQuery query(QStringLiteral("bench"), dialectFor(SqlEngine::Sqlite));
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
    const QString pdf = dir.filePath(QStringLiteral("calls.pdf"));
    start = Clock::now();
    QString error;
    if (!report::writePdf(r, pdf, &error))
        die(error);
    const double write = seconds(start);

    std::printf(
        "%7d rows  %5d pages  open (count) %6.3f s  prepare %6.3f s  write PDF %6.2f s (%6.0f rows/s)  "
        "PDF %5.1f MiB  memory before %5.1f MiB, peak %5.1f MiB\n",
        rows, r.prepared().pageCount(), open, prepare, write, rows / write, QFileInfo(pdf).size() / 1048576.0,
        baseline, processStatusMiB("VmHWM:"));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--rows"));
    if (at > 0 && at + 1 < args.size())
        return runOne(args[at + 1].toInt());
    for (int rows : {10000, 100000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--rows"), QString::number(rows)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The call statistics window on a database of 100,000 contacts and 1,000,000 calls (a call every 20 s
// from 2023-01-01, a third of them with an operator), on SQLite and PostgreSQL: opening the window on
// a month with all its charts, then changing the range to another month. Each time runs until the
// window has been painted; medians of 10. The calls are written before the statistics' hourly counts
// exist, so their one-time set-up over the stored calls is timed on its own first.
//
//   bench_statistics [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]
#include "screenpopdata.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/statistics/callstatisticsstore.h"
#include "ringdesk/features/statistics/hourlycallcounts.h"
#include "ringdesk/features/statistics/ui/frmcallstatistics.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace benchdata;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void painted(QWidget& w)
{
    w.repaint();
    QApplication::processEvents();
    (void)w.grab();  // every chart drawn
}

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds)
{
    const QString name = engine == SqlEngine::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    const ScratchDatabase database(engine, dir.path() + u'/');
    TdmTele dm;
    if (!dm.connected())
        die(name + QStringLiteral(": the data module did not connect"));
    dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
    const auto t0 = Clock::now();
    fill(dm, contacts, calls);
    QSqlDatabase db = dm.database();
    const SqlDialect& d = dm.dialect();
    exec(db, QStringLiteral("UPDATE %1 SET %2 = '接线员' || (%3 % 7) WHERE %3 % 3 = 0")
                 .arg(d.quote(QStringLiteral("Logs")), d.quote(QStringLiteral("Operater")), d.quote(QStringLiteral("ID"))));
    exec(db, QStringLiteral("ANALYZE"));
    std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), contacts, calls, msSince(t0) / 1000);
    std::fflush(stdout);
    // A database written before the hourly counts existed: the first count sets them up, once.
    QString error;
    const auto t1 = Clock::now();
    if (!HourlyCallCounts(db, d).ensure(&error))
        die(error);
    std::printf("%s: hourly counts set up over the stored calls in %.1f s\n", qPrintable(name), msSince(t1) / 1000);
    std::fflush(stdout);

    const DayRange june{QDate(2023, 6, 1), QDate(2023, 6, 30)};
    const DayRange july{QDate(2023, 7, 1), QDate(2023, 7, 31)};
    std::vector<double> store, open, change;
    for (int r = 0; r < rounds; ++r) {
        CallStatistics s;
        QString error;
        auto t = Clock::now();
        if (!CallStatisticsStore(db, d).compute(june.from, june.to, &s, &error))
            die(error);
        store.push_back(msSince(t));
        if (r == 0)
            std::printf("%s: June has %d calls, %lld operators\n", qPrintable(name), s.total, qlonglong(s.operators.size()));

        t = Clock::now();
        {
            TfrmCallStatistics window(dm);
            window.setRange(StatisticsRange::Chosen, june);
            window.show();
            painted(window);
            open.push_back(msSince(t));
            t = Clock::now();
            window.setRange(StatisticsRange::Chosen, r % 2 ? june : july);
            painted(window);
            change.push_back(msSince(t));
        }
        QApplication::processEvents();
    }
    return {summary(name, QStringLiteral("counts of a month (store only)"), store),
            summary(name, QStringLiteral("open the window on a month"), open),
            summary(name, QStringLiteral("change the range to another month"), change)};
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QApplication app(argc, argv);
    answerQuestionsAtOnce();

    BenchOptions options;
    options.rounds = 10;
    if (!readBenchOptions(app.arguments(), options, "bench_statistics"))
        return 2;
    const int contacts = options.contacts, calls = options.calls, rounds = options.rounds;
    const std::vector<Row> all =
        runEngines(options.engines, [&](SqlEngine engine) { return runEngine(engine, contacts, calls, rounds); });
    std::printf("\nCall statistics (%d contacts, %d calls)\n| engine | what | runs | median (ms) | p99 (ms) |\n"
                "|---|---|---:|---:|---:|\n",
                contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.1f | %.1f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs, r.medianMs,
                    r.p99Ms);
    return 0;
}

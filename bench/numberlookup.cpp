// SPDX-License-Identifier: GPL-3.0-or-later
// The caller look-up with number rules on a full-size database (100,000 contacts with six numbers
// each, 1,000,000 calls): the time to read every contact's numbers into the canonical table at first
// start, and CallRecords::FindUserByTele for known callers (as delivered, and spelled otherwise) and
// unknown callers, with the same-number table and its contains index, and with the contains rule alone
// before that (a scan of the six columns). Median and p99.
//
//   bench_number_lookup [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created.
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/numbers/numbermatching.h"
#include "procstatus.h"
#include "screenpopdata.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace benchdata;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds)
{
    const bool pg = engine == SqlEngine::Postgres;
    const QString name = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    const ScratchDatabase database(engine, dir.path() + u'/');
    std::vector<Row> rows;
    TdmTele dm;
    if (!dm.connected())
        die(QStringLiteral("%1: the data module did not connect").arg(name));
    dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
    fill(dm, contacts, calls);
    numbers::NumberRules rules;
    rules.areaCode = QStringLiteral("0755");  // the bench's first column is a Shenzhen landline
    numbers::saveRules(dm, rules);

    CallRecords records(dm);
    auto time = [&](const QString& what, const std::function<QString(int)>& number, bool expectFound) {
        std::vector<double> ms;
        for (int r = 0; r < rounds; ++r) {
            const QString n = number(r);
            const auto t0 = Clock::now();
            const bool found = records.FindUserByTele(n);
            ms.push_back(msSince(t0));
            if (found != expectFound)
                die(QStringLiteral("%1: %2 %3").arg(name, n, found ? "found" : "not found"));
        }
        rows.push_back(summary(name, what, ms));
    };
    const auto contact = [&](int r) { return (r * 7919 + 13) % contacts; };
    const auto known = [&](int r) { return contactTele(contact(r), 1 + r % 2); };
    const auto unknown = [&](int r) { return unknownNumber(r); };
    time(QStringLiteral("contains only: known caller"), known, true);
    time(QStringLiteral("contains only: unknown caller"), unknown, false);

    const auto t0 = Clock::now();
    const std::clock_t cpu0 = std::clock();
    QString error;
    if (!numbers::installMatching(dm, {}, &error))
        die(error);
    const double buildMs = msSince(t0);
    // The processor time of all this program's threads: a figure that a loaded machine bends less.
    const double buildCpuS = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    std::printf("%s: canonical table of %d contacts built in %.2f s (%.2f s of processor time in this "
                "program); resident memory %.1f MiB\n",
                qPrintable(name), contacts, buildMs / 1000.0, buildCpuS, processStatusMiB("VmRSS:"));
    std::fflush(stdout);

    time(QStringLiteral("same number: known caller"), known, true);
    // The Shenzhen landline spelled as a business card has it: "+86 755 …".
    time(QStringLiteral("same number: known caller, +86 spelling"),
         [&](int r) { return QStringLiteral("+86 755 ") + contactTele(contact(r), 1).mid(4); }, true);
    time(QStringLiteral("same number: unknown caller"), unknown, false);
    // The mobile's last eight digits read as a local landline: only the contains rule finds it.
    time(QStringLiteral("contains rule from the pieces: known caller"),
         [&](int r) { return contactTele(contact(r), 2).right(8); }, true);
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QApplication app(argc, argv);
    answerQuestionsAtOnce();

    BenchOptions options;
    options.rounds = 500;
    if (!readBenchOptions(app.arguments(), options, "bench_number_lookup"))
        return 2;
    const int contacts = options.contacts, calls = options.calls, rounds = options.rounds;
    const std::vector<Row> all =
        runEngines(options.engines, [&](SqlEngine engine) { return runEngine(engine, contacts, calls, rounds); });
    std::printf("\nCaller look-up, FindUserByTele (%d contacts, %d calls)\n"
                "| engine | look-up | runs | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n",
                contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

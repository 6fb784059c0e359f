// SPDX-License-Identifier: GPL-3.0-or-later
// From the commit of a handled mark at one desk until every other desk on the same PostgreSQL
// database has re-read its call list, with 8 desks (data modules with their change feeds) in one
// process; the same for a claim of a call ("正在处理") until every other desk knows it; then whether
// the idle database gets any statement while the desks listen, without and with a standing claim.
//
// Needs RINGSUITE_PG_HOST / _PORT (/ _USER). Usage: bench_livedesks [--desks N] [--rounds N] [--calls N]
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/livedesks/callclaims.h"
#include "ringdesk/features/livedesks/changefeed.h"
#include "screenpopdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace benchdata;

namespace {

struct Desk {
    std::unique_ptr<TdmTele> dm;
    std::unique_ptr<CallRecords> records;
    std::unique_ptr<ChangeFeed> feed;
    std::unique_ptr<CallClaims> claims;
};

// xact_commit of the database and the newest statement start of its sessions other than ours.
std::pair<qint64, QString> serverActivity(QSqlDatabase& admin, const QString& database)
{
    QSqlQuery q(admin);
    q.prepare(QStringLiteral("SELECT (SELECT xact_commit FROM pg_stat_database WHERE datname = ?), "
                             "(SELECT max(query_start)::text FROM pg_stat_activity WHERE datname = ? "
                             "AND pid <> pg_backend_pid())"));
    q.addBindValue(database);
    q.addBindValue(database);
    if (!q.exec() || !q.next())
        die(QStringLiteral("pg_stat_database"));
    return {q.value(0).toLongLong(), q.value(1).toString()};
}

void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QCoreApplication app(argc, argv);
    answerQuestionsAtOnce();
    int desks = 8, rounds = 400, calls = 10000;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--desks"))
            desks = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
    }
    if (qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
        std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
        return 0;
    }
    QTemporaryDir dir;
    const ScratchDatabase database(SqlEngine::Postgres, dir.path() + u'/');

    std::vector<Desk> all(desks);
    std::vector<double> ms;
    Clock::time_point committed;
    int waiting = 0;
    for (int k = 0; k < desks; ++k) {
        Desk& d = all[k];
        d.dm = std::make_unique<TdmTele>();
        if (!d.dm->connected())
            die(QStringLiteral("desk %1 did not connect").arg(k));
        if (k == 0)
            fill(*d.dm, 1000, calls);
        d.records = std::make_unique<CallRecords>(*d.dm);
        d.feed = std::make_unique<ChangeFeed>(*d.dm);
        QString error;
        if (!d.feed->start(&error))
            die(error);
        d.claims = std::make_unique<CallClaims>(*d.dm, *d.feed, QStringLiteral("desk%1").arg(k));
        // The view a desk refreshes: its list of the newest calls not handled yet.
        QObject::connect(d.feed.get(), &ChangeFeed::callsChanged, [&, k](const QList<int>&) {
            QString listError;
            all[k].records->ListLatestCalls(&listError);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - committed).count());
            --waiting;
        });
    }
    const QString firstCall = all[0].records->lastCallId();
    for (int r = 0; r < rounds; ++r) {
        Desk& writer = all[r % desks];
        waiting = desks - 1;
        QString error;
        if (!writer.records->setHandled(firstCall, r % 2 == 0, &error))
            die(error);
        committed = Clock::now();
        QElapsedTimer limit;
        limit.start();
        while (waiting > 0 && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (waiting > 0)
            std::printf("round %d: %d desks not refreshed within 2 s\n", r, waiting);
    }
    const Row row = summary(QStringLiteral("PostgreSQL"), QStringLiteral("commit → refreshed list"), ms);
    std::printf("%d desks, %d rounds: %d refreshes, median %.1f ms, p99 %.1f ms\n", desks, rounds, row.runs,
                row.medianMs, row.p99Ms);

    // Claims: desk r claims a call; the others know it when their list of claims changes.
    std::vector<double> claimMs;
    bool measuring = false;
    for (int k = 0; k < desks; ++k)
        QObject::connect(all[k].claims.get(), &CallClaims::othersChanged, [&] {
            if (measuring)
                claimMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - committed).count());
            --waiting;
        });
    for (int r = 0; r < rounds; ++r) {
        Desk& claimer = all[r % desks];
        waiting = desks - 1;
        measuring = true;
        committed = Clock::now();
        claimer.claims->claim(firstCall.toInt() - r % 2);
        QElapsedTimer limit;
        limit.start();
        while (waiting > 0 && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (waiting > 0)
            std::printf("claim round %d: %d desks not told within 2 s\n", r, waiting);
        // Released before the next round, outside the measurement.
        waiting = desks - 1;
        measuring = false;
        claimer.claims->release();
        limit.restart();
        while (waiting > 0 && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const Row claimRow = summary(QStringLiteral("PostgreSQL"), QStringLiteral("claim → known at the others"), claimMs);
    std::printf("%d desks, %d claims: %d deliveries, median %.1f ms, p99 %.1f ms\n", desks, rounds, claimRow.runs,
                claimRow.medianMs, claimRow.p99Ms);

    // Idle: the desks keep listening; no statement should reach the server. Then one desk holds
    // a claim: the others look at its lock on their slow timer.
    const QString name = all[0].dm->connectionSettings().database;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("idle-admin"));
        all[0].dm->connectionSettings().applyTo(admin);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open())
            die(QStringLiteral("admin connection"));
        idle(11000);  // idle sessions flush their counters within 10 s
        const auto before = serverActivity(admin, name);
        idle(5000);
        const auto after = serverActivity(admin, name);
        std::printf("idle 5 s with %d desks listening: xact_commit %lld -> %lld, newest statement start %s -> %s\n",
                    desks, before.first, after.first, qPrintable(before.second), qPrintable(after.second));
        all[0].claims->claim(firstCall.toInt());
        idle(11000);
        const auto claimedBefore = serverActivity(admin, name);
        idle(30000);
        const auto claimedAfter = serverActivity(admin, name);
        std::printf("idle 30 s, one call claimed, %d desks: xact_commit %lld -> %lld (%.1f statements per second)\n",
                    desks, claimedBefore.first, claimedAfter.first,
                    double(claimedAfter.first - claimedBefore.first) / 30.0);
        all[0].claims->release();
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("idle-admin"));
    all.clear();
    return 0;
}

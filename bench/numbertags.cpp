// SPDX-License-Identifier: GPL-3.0-or-later
// Number tags at office scale: building the matcher from 10,000 tags, matching caller numbers, and
// the per-call path (read the tag table from SQLite, then match).
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/tags/tagmatcher.h"
#include "ringdesk/features/tags/tagstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a string of the given count of decimal digits, each drawn from random. For example, 3
// digits might give "407".
QString randomNumber(QRandomGenerator& random, int digits)
{
    QString n;
    for (int i = 0; i < digits; ++i)
        n += QChar(u'0' + random.bounded(10));
    return n;
}

QList<tags::NumberTag> makeTags(int count)
{
    // The fixed seed gives the same tags, and so the same matcher, on every run.
    QRandomGenerator random(29);
    QList<tags::NumberTag> list;
    for (int i = 0; i < count; ++i) {
        // Half exact mobile numbers, half prefixes of 3 to 8 digits.
        const bool prefix = i % 2;
        // For odd i, i % 6 is 1, 3 or 5, so prefixes get 4, 6 or 8 digits and a trailing '*'. Even
        // i gives '1' and 10 digits, 11 characters in all. The tag is "blocked" unless i is a
        // multiple of 3, in which case it is "vip".
        const QString pattern = prefix ? randomNumber(random, 3 + i % 6) + u'*' : u'1' + randomNumber(random, 10);
        list.append({pattern, QStringLiteral("标签%1").arg(i), i % 3 ? QStringLiteral("blocked") : QStringLiteral("vip")});
    }
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tagCount = 10000;
    const int lookups = 200000;
    const QList<tags::NumberTag> list = makeTags(tagCount);

    QElapsedTimer timer;
    timer.start();
    // Only the matcher's construction is timed, over all 10,000 tags.
    const tags::TagMatcher matcher(list);
    const double buildMs = timer.nsecsElapsed() / 1e6;

    QRandomGenerator random(7);
    QStringList numbers;
    // For every fourth number, (i × 2) % tagCount is even, so the number copies an exact-number
    // tag's pattern; i = 4 gives list[8]. The other numbers are random 11-digit strings.
    for (int i = 0; i < 1000; ++i)
        numbers << (i % 4 == 0 ? list[(i * 2) % tagCount].pattern : randomNumber(random, 11));
    int hits = 0;
    timer.restart();
    // 200,000 look-ups cycle over the 1,000 numbers, and hits counts those with a matching tag.
    for (int i = 0; i < lookups; ++i)
        hits += matcher.match(numbers[i % numbers.size()]).has_value();
    const double matchNs = double(timer.nsecsElapsed()) / lookups;

    QTemporaryDir dir;
    // The store is given the same connection name, "bench", as this SQLite file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("tags.db")));
    db.open();
    const SqlDialect& dialect = dialectFor(SqlEngine::Sqlite);
    tags::TagStore store(QStringLiteral("bench"), dialect);
    store.ensureTable();
    // All 10,000 puts run in one transaction.
    db.transaction();
    for (const tags::NumberTag& t : list)
        store.put(t);
    db.commit();
    const int calls = 50;
    timer.restart();
    for (int i = 0; i < calls; ++i)
        hits += tags::TagMatcher(store.load()).match(numbers[i]).has_value();
    const double perCallMs = timer.nsecsElapsed() / 1e6 / calls;
    // A call with the matcher kept: the change probe plus the look-up.
    timer.restart();
    for (int i = 0; i < calls; ++i)
        hits += store.stamp().first > 0 && matcher.match(numbers[i]).has_value();
    const double warmCallMs = timer.nsecsElapsed() / 1e6 / calls;

    // The table is loaded once more only to report its row count.
    std::printf("tags: %d (table rows: %lld)\n", tagCount, qlonglong(store.load().size()));
    std::printf("build matcher: %.2f ms\n", buildMs);
    std::printf("match: %.0f ns per number (%d lookups, %d hits)\n", matchNs, lookups, hits);
    std::printf("call after a change (load table + build + match, SQLite): %.2f ms\n", perCallMs);
    std::printf("call with the matcher kept (change probe + match, SQLite): %.3f ms\n", warmCallMs);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded database's online backup at several sizes: how long the copy takes, and how long a
// call logged by another connection meanwhile has to wait (its slowest insert during the backup).
//
//   build/bench/bench_backup [calls...]      default: 10000 100000 500000
#include "ringdesk/core/compaction.h"
#include "ringdesk/features/maintenance/databasebackup.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Each connection is registered under its own name. The 5000 ms busy timeout makes a connection
// that meets a lock wait instead of failing at once, and WAL lets readers and one writer work at
// the same time.
QSqlDatabase open(const QString& name, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    return db;
}

// All inserts run in one transaction. Example: for i = 13, Tele is 13800130013 and CTime is
// 2026-02-14 10:00:00, because the phone number cycles through 10000 values, the month through 1
// to 12 and the day through 1 to 28.
void fill(QSqlDatabase& db, int calls)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE Logs (ID INTEGER PRIMARY KEY, Tele TEXT, CTime TEXT, Done INTEGER, "
                          "Note TEXT, Deal TEXT, Recorder TEXT, Operater TEXT, UserID INTEGER)"));
    q.exec(QStringLiteral("CREATE INDEX ix_Logs_CTime ON Logs (CTime)"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO Logs (Tele, CTime, Note) VALUES (?, ?, ?)"));
    for (int i = 0; i < calls; ++i) {
        q.addBindValue(QStringLiteral("1380013%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2026-%1-%2 10:00:00")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("customer asked for the price list"));
        q.exec();
    }
    db.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000, 500000};

    std::printf("%10s %10s %12s %16s %16s %14s\n", "calls", "file MB", "backup ms", "writer max ms",
                "writer calls", "compact ms");
    for (const int calls : sizes) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Tele.db"));
        {
            QSqlDatabase db = open(QStringLiteral("main"), file);
            fill(db, calls);

            QAtomicInt stop;
            QAtomicInt writes;
            qint64 slowest = 0;
            // The writer thread opens its own connection and inserts one call about every 5 ms
            // until stop is set, keeping the longest single insert in slowest.
            QThread* writer = QThread::create([&] {
                QSqlDatabase w = open(QStringLiteral("writer"), file);
                QSqlQuery q(w);
                while (!stop.loadRelaxed()) {
                    QElapsedTimer t;
                    t.start();
                    q.exec(QStringLiteral(
                        "INSERT INTO Logs (Tele, CTime) VALUES ('13900000000', '2026-12-13 10:00:00')"));
                    slowest = std::max(slowest, t.elapsed());
                    writes.fetchAndAddRelaxed(1);
                    QThread::msleep(5);
                }
                // The query is released before close so that no statement is left on the
                // connection.
                q = QSqlQuery();
                w.close();
            });
            writer->start();
            // The writer runs 50 ms first so that its connection setup falls outside the
            // measurement. slowest and the write count are then reset right before the backup
            // starts.
            QThread::msleep(50);
            slowest = 0;
            const int before = writes.loadRelaxed();
            QElapsedTimer t;
            t.start();
            QString error;
            const bool ok = maintenance::backupSqlite(db, dir.filePath(QStringLiteral("copy.db")), &error);
            const qint64 backupMs = t.elapsed();
            const int during = writes.loadRelaxed() - before;
            const qint64 slowestMs = slowest;
            // The writer is stopped and joined before its connection name is removed, so no thread
            // still uses that connection at removal.
            stop.storeRelaxed(1);
            writer->wait();
            delete writer;
            QSqlDatabase::removeDatabase(QStringLiteral("writer"));
            if (!ok)
                std::printf("backup failed: %s\n", qPrintable(error));
            // The main connection is closed, its handle cleared and its name removed before
            // CompactAccessFile works on the file.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("main"));

            QElapsedTimer c;
            c.start();
            CompactAccessFile(file);
            // File MB is the size of the backup copy, not of the live database.
            std::printf("%10d %10.1f %12lld %16lld %16d %14lld\n", calls,
                        QFileInfo(dir.filePath(QStringLiteral("copy.db"))).size() / 1e6, backupMs, slowestMs,
                        during, c.elapsed());
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/compaction.h"

#include <cstdio>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {
QAtomicInt g_counter;
}

bool CompactAccessFile(const QString& file, const QString& password)
{
    Q_UNUSED(password);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return false;

    QString temp;
    {
        QTemporaryFile probe(info.absolutePath() + QStringLiteral("/~CPXXXXXX.tmp"));
        if (!probe.open())
            return false;
        temp = probe.fileName();
    }  // removed here: VACUUM INTO needs a name that does not exist
    QFile::remove(temp);

    const QString connection = QStringLiteral("ringdesk-compact-%1").arg(g_counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO :target"));
            q.bindValue(QStringLiteral(":target"), temp);
            ok = q.exec();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);

    // Closing the last connection folds the write-ahead log into the file. A log still there means
    // that someone else has the database open: replacing it under them would lose their writes.
    const QString base = info.absoluteFilePath();
    if (ok &&
        (QFile::exists(base + QStringLiteral("-wal")) || QFile::exists(base + QStringLiteral("-journal"))))
        ok = false;
    if (ok)
        ok = std::rename(QFile::encodeName(temp).constData(),
                         QFile::encodeName(info.absoluteFilePath()).constData()) == 0;
    if (!ok)
        QFile::remove(temp);
    return ok;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/maintenance/databasebackup.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/driverhandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>

namespace maintenance {

namespace {

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A finished copy is written beside its target under this name and then renamed over it, so an
// earlier backup of the same name stays whole until the new one is complete.
QString partFile(const QString& target)
{
    return target + QStringLiteral(".part");
}

// rename() replaces the target in one step: there is never a moment without a backup.
bool putInPlace(const QString& part, const QString& target, QString* error)
{
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(part);
    setError(error, QStringLiteral("cannot write ") + target);
    return false;
}

}  // namespace

QString embeddedBackupFolder(const QString& appDir)
{
    return QDir(appDir).filePath(QStringLiteral("Backup"));
}

QString embeddedBackupFile(const QString& appDir, const QDate& day)
{
    return embeddedBackupFolder(appDir) + u'/' + dayText(day) + QStringLiteral(".db");
}

QString serverBackupFile(const QString& folder, const QDate& day)
{
    return QDir(folder).filePath(QStringLiteral("tele") + dayText(day) + QStringLiteral(".dump"));
}

bool backupSqlite(const QSqlDatabase& db, const QString& target, QString* error)
{
    sqlite3* source = sqliteHandle(db);
    if (!source) {
        setError(error, QStringLiteral("not an open SQLite connection"));
        return false;
    }

    const QString part = partFile(target);
    QFile::remove(part);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString reason;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(dest);
            reason = QString::fromUtf8(sqlite3_errmsg(dest));
        } else {
            // One step copies the whole file inside one read transaction: a consistent snapshot even
            // while another connection writes (small steps would restart on every foreign write).
            // A writer holding the lock makes the step answer busy: wait a little and try again.
            int waits = 0;
            do {
                rc = sqlite3_backup_step(backup, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    if (++waits > 1000)
                        break;
                    QThread::msleep(10);
                }
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            if (rc != SQLITE_DONE)
                reason = QString::fromUtf8(sqlite3_errstr(rc));
            const int finish = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE && finish != SQLITE_OK) {
                rc = finish;
                reason = QString::fromUtf8(sqlite3_errmsg(dest));
            }
        }
    } else {
        reason = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(dest);

    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        QFile::remove(part);
        setError(error, reason.isEmpty() ? QStringLiteral("backup failed") : reason);
        return false;
    }
    return putInPlace(part, target, error);
}

bool backupServer(const QSqlDatabase& db, const QString& target, QString* error)
{
    // pg_dump empties its output file before it even connects: it must not be the earlier backup.
    const QString part = partFile(target);
    QFile::remove(part);
    QSqlDatabase connection = db;
    if (!dialectFor(SqlEngine::Postgres).backupTo(connection, part, error)) {
        QFile::remove(part);  // a dump cut short would not restore
        return false;
    }
    return putInPlace(part, target, error);
}

bool backupConnected(TdmTele& dm, const QString& target, QString* error)
{
    if (!dm.connected()) {
        setError(error, QStringLiteral("the database is not connected"));
        return false;
    }
    return dm.UseAccess ? backupSqlite(dm.database(), target, error)
                        : backupServer(dm.database(), target, error);
}

}  // namespace maintenance

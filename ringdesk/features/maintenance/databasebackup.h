// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

class QSqlDatabase;
class TdmTele;

namespace maintenance {

// "Backup/yyyymmdd.db" in the program folder (appDir ends with a separator).
QString embeddedBackupFolder(const QString& appDir);
QString embeddedBackupFile(const QString& appDir, const QDate& day);
// "tele" + yyyymmdd + ".dump" in folder.
QString serverBackupFile(const QString& folder, const QDate& day);

// Copies the open SQLite connection page by page into target with SQLite's online backup, so the
// copy is consistent even while the connection (or another one) goes on writing. The copy is written
// beside target first and renamed into place, so a failure never leaves a half-written backup.
bool backupSqlite(const QSqlDatabase& db, const QString& target, QString* error);

// A custom-format pg_dump archive of the connected server database (password in the environment),
// written beside target and renamed into place once pg_dump has succeeded, so a failed dump leaves
// an earlier backup of the same name as it was.
bool backupServer(const QSqlDatabase& db, const QString& target, QString* error);

// The backup of whichever database the data module is connected to.
bool backupConnected(TdmTele& dm, const QString& target, QString* error);

}  // namespace maintenance

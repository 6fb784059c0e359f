// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlDatabase;

// Where the client's database is, as the settings file names it: [Database] UseAccess selects the
// embedded SQLite file ([Access] DatabaseName, a bare name placed in the program folder) or the
// PostgreSQL server ([MSSQL] ServerName "host" or "host,port", DatabaseName, UserID, Password).
struct ConnectionSettings {
    bool useAccess = true;
    QString file;            // embedded database file
    bool fileNamed = false;  // the settings file names it (a first start without settings does not)
    QString accessPassword;  // kept for the compaction call; SQLite files have no password
    QString host;
    int port = 0;  // 0: the driver's default (5432)
    QString database;
    QString user;
    QString password;

    static ConnectionSettings fromIniFile(const QString& appDir);

    // "host" or "host,port"; "(local)" and "." mean this computer.
    void setServerName(const QString& serverName);

    // Applies the settings to a connection of the right driver.
    void applyTo(QSqlDatabase& db) const;

    // A description for messages, with the password masked.
    QString description() const;
};

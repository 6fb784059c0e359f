// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/connectionsettings.h"

#include <QDir>
#include <QSqlDatabase>

void ConnectionSettings::setServerName(const QString& serverName)
{
    QString name = serverName.trimmed();
    // The port is reset first, so a name without a valid port falls back to the driver's default.
    port = 0;
    // The last comma splits off the port: "db1,5433" gives host db1, port 5433; "db1,abc" gives
    // host db1, port 0.
    const int comma = name.lastIndexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int p = name.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536)
            port = p;
        name = name.left(comma).trimmed();
    }
    // "(local),5433" becomes localhost with port 5433.
    if (name.isEmpty() || name == QLatin1String("(local)") || name == QLatin1String("."))
        name = QStringLiteral("localhost");
    host = name;
}

void ConnectionSettings::applyTo(QSqlDatabase& db) const
{
    // The file uses neither host nor credentials; the busy timeout lets a locked file be waited on
    // for up to 5 seconds.
    if (useAccess) {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        return;
    }
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
}

QString ConnectionSettings::description() const
{
    if (useAccess)
        return QStringLiteral("Driver=QSQLITE;Data Source=") + QDir::toNativeSeparators(file) + u';';
    // Port 0 is shown as 5432; a set password is shown as ****, an empty one as nothing.
    return QStringLiteral("Driver=QPSQL;Host=") + host + QStringLiteral(";Port=") +
           (port > 0 ? QString::number(port) : QStringLiteral("5432")) + QStringLiteral(";Database=") +
           database + QStringLiteral(";User ID=") + user + QStringLiteral(";Password=") +
           (password.isEmpty() ? QString() : QStringLiteral("****"));
}

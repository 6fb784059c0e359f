// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/connectionsettings.h"

#include "common/inifile.h"

// Kept apart from the rest of ConnectionSettings so that code which only applies settings does not
// need the settings-file library.
namespace {

QString readString(const char* section, const char* key, const char* def)
{
    return QString::fromStdString(ReadIniString(section, key, def));
}

}  // namespace

ConnectionSettings ConnectionSettings::fromIniFile(const QString& appDir)
{
    ConnectionSettings s;
    s.useAccess = ReadIniBool("Database", "UseAccess", true);
    if (s.useAccess) {
        s.file = readString("Access", "DatabaseName", "");
        s.fileNamed = !s.file.isEmpty();
        if (!s.fileNamed)
            s.file = QStringLiteral("Tele.db");
        // A bare name lives in the program folder; a name with a folder part is used as it stands.
        if (!s.file.contains(u'/'))
            s.file = appDir + s.file;
        s.accessPassword = readString("Access", "Password", "3915");
    } else {
        s.password = readString("MSSQL", "Password", "3915");
        s.user = readString("MSSQL", "UserID", "dovan");
        s.database = readString("MSSQL", "DatabaseName", "Tele");
        s.setServerName(readString("MSSQL", "ServerName", "(local)"));
    }
    return s;
}

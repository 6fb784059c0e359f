// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdatabase.h"

#include "common/inifile.h"
#include "testing/testenvironment.h"

// Points the ini functions at ringdesk.ini in the test's system folder, then writes either the
// embedded-file key or the server keys, never both.
void TestDatabase::writeIniSettings() const
{
    SetIniFileName(testenv::sysDir() + "/ringdesk.ini");
    WriteIniBool("Database", "UseAccess", m_settings.useAccess);
    if (m_settings.useAccess) {
        WriteIniString("Access", "DatabaseName", m_settings.file.toStdString());
        return;
    }
    // Host and port are joined with a comma, so host "db" with port 5432 is written as "db,5432".
    WriteIniString("MSSQL", "ServerName",
                   (m_settings.host + u',' + QString::number(m_settings.port)).toStdString());
    WriteIniString("MSSQL", "DatabaseName", m_settings.database.toStdString());
    WriteIniString("MSSQL", "UserID", m_settings.user.toStdString());
    WriteIniString("MSSQL", "Password", m_settings.password.toStdString());
}

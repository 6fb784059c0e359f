// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QWidget;
class TdmTele;

// The maintenance commands of the main window's manage menu: backup, compaction and the deletion of
// old calls, on the database the data module is connected to. Questions and failures go through the
// translation module's message boxes; what else they ask of their surroundings tests replace.
class MaintenanceCommands {
public:
    explicit MaintenanceCommands(TdmTele& dm);

    std::function<QDate()> today;
    // Shows `day`; true with the chosen day on OK.
    std::function<bool(QDate& day, const QString& caption, QWidget* owner)> inputDate;
    // The folder for a server backup, starting at `start`; empty when the user cancels.
    std::function<QString(const QString& start, QWidget* owner)> chooseFolder;
    // A line at the top of the main window's log memo.
    std::function<void(const QString& line)> addLogLine;

    // "备份数据库": true when a backup file was written.
    bool BackupDatabase(QWidget* owner);
    // "压缩数据库" (embedded database only): true when the file was compacted.
    bool CompressDatabase(QWidget* owner);
    // "按时间删除来电记录": true when the statement ran.
    bool DeleteCallsByTime(QWidget* owner);

private:
    bool backupEmbedded(QWidget* owner);
    bool backupServer(QWidget* owner);
    bool writeBackup(const QString& target, QWidget* owner);
    // The memo line, also shown in the status bar of owner's window.
    void log(QWidget* owner, const QString& line) const;

    TdmTele& m_dm;
};

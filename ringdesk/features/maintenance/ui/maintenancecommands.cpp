// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/maintenance/ui/maintenancecommands.h"

#include "common/frminputdatedlg.h"
#include "common/statusnote.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/maintenance/callpurge.h"
#include "ringdesk/features/maintenance/databasebackup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

// A wait cursor while a long step runs.
class BusyCursor {
public:
    // The wait cursor is set only when the running application object is a QApplication, so under
    // a plain QCoreApplication no cursor is touched. The destructor checks the same condition, so
    // each override is restored when the scope ends.
    BusyCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

}  // namespace

// These defaults use the real clock, the date dialog and the folder dialog; tests can replace them
// after construction. addLogLine stays empty until a caller sets it.
MaintenanceCommands::MaintenanceCommands(TdmTele& dm) : m_dm(dm)
{
    today = [] { return QDate::currentDate(); };
    inputDate = [](QDate& day, const QString& caption, QWidget* owner) {
        return InputDate(day, caption, owner);
    };
    chooseFolder = [](const QString& start, QWidget* owner) {
        return QFileDialog::getExistingDirectory(owner, QString(), start);
    };
}

void MaintenanceCommands::log(QWidget* owner, const QString& line) const
{
    // Without addLogLine the line goes only to the status note.
    if (addLogLine)
        addLogLine(line);
    // The memo may be scrolled away or hidden; the status bar is where one looks after a command.
    showStatusNote(owner, line);
}

bool MaintenanceCommands::BackupDatabase(QWidget* owner)
{
    if (TranMsgBox(QStringLiteral("BackupDB_Now"), QStringLiteral("现在开始备份数据库？"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // The embedded database is backed up into a fixed folder under the application directory,
    // while for a server database the user picks the folder.
    return m_dm.UseAccess ? backupEmbedded(owner) : backupServer(owner);
}

bool MaintenanceCommands::backupEmbedded(QWidget* owner)
{
    const QString folder = maintenance::embeddedBackupFolder(m_dm.appDir());
    // QDir::mkpath also returns true when the folder already exists, so only a real failure to
    // create it stops the backup.
    if (!QDir().mkpath(folder)) {
        TranMsgBoxFmt(QStringLiteral("CannotCreateDir_Fm"), QStringLiteral("不能创建目录：%s"),
                      {QDir::toNativeSeparators(folder)}, MB_OK | MB_ICONERROR);
        return false;
    }
    // The file name is built only from the application folder and today's date, so a second backup
    // on the same day finds the first file and triggers the overwrite question.
    const QString target = maintenance::embeddedBackupFile(m_dm.appDir(), today());
    if (QFile::exists(target) &&
        TranMsgBox(QStringLiteral("OverwriteBackup_YesNo"), QStringLiteral("是否覆盖原备份数据？"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // The old copy is replaced only once the new one is complete.
    return writeBackup(target, owner);
}

bool MaintenanceCommands::backupServer(QWidget* owner)
{
    // If chooseFolder is unset, the application folder is used without asking; an empty result
    // means the user cancelled.
    const QString folder = chooseFolder ? chooseFolder(m_dm.appDir(), owner) : m_dm.appDir();
    if (folder.isEmpty())
        return false;
    const QString target = maintenance::serverBackupFile(folder, today());
    if (QFile::exists(target) &&
        TranMsgBox(QStringLiteral("OverwriteBackup_YesNo"), QStringLiteral("是否覆盖原备份数据？"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    return writeBackup(target, owner);
}

bool MaintenanceCommands::writeBackup(const QString& target, QWidget* owner)
{
    QString error;
    bool ok;
    {
        // The busy cursor covers only the backup call, so the error box that may follow shows the
        // normal cursor.
        BusyCursor busy;
        ok = maintenance::backupConnected(m_dm, target, &error);
    }
    if (!ok) {
        // The error text from backupConnected is shown as the box's data below the translated
        // title.
        TranMsgBoxData(QStringLiteral("BackupFailure"), QStringLiteral("Backup Failure!"), error,
                       MB_OK | MB_ICONERROR);
        return false;
    }
    log(owner, TranText(QStringLiteral("BackupDB_Succ"), QStringLiteral("数据库已备份到 ")) +
        QDir::toNativeSeparators(target));
    return true;
}

bool MaintenanceCommands::CompressDatabase(QWidget* owner)
{
    // Compaction exists only for the embedded database; for a server it returns false without a
    // message, so the caller does not refresh.
    if (!m_dm.UseAccess)
        return false;
    if (TranMsgBox(QStringLiteral("CompactDB_Now"), QStringLiteral("现在进行压缩与修复数据库？"),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    bool ok;
    {
        BusyCursor busy;
        ok = m_dm.CompactDatabase();  // reconnects whether or not the compaction worked
    }
    // On failure nothing is logged here.
    if (ok)
        log(owner, TranText(QStringLiteral("CompactDB_Succ"), QStringLiteral("压缩数据库成功")));
    return ok;
}

bool MaintenanceCommands::DeleteCallsByTime(QWidget* owner)
{
    // The suggested day comes from today(); the user may change it, and cancelling the dialog
    // returns false.
    QDate day = maintenance::defaultPurgeDay(today());
    if (!inputDate(day, TranText(QStringLiteral("DelLogs_Before"), QStringLiteral("删除之前的来电记录")),
                   owner))
        return false;
    // The same ISO text is used in both the warning and the log line.
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    // Only IDYES continues; No or closing the box aborts.
    if (TranMsgBoxFmt(QStringLiteral("DelTeleLogs_Tip_Fm"),
                      QStringLiteral("删除 %s 之前的来电记录，此操作不能恢复！"), {dayText},
                      MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    QString error;
    // A negative count means failure. Any count of zero or more, even zero rows, counts as
    // success.
    if (maintenance::deleteCallsUpTo(m_dm, day, &error) < 0) {
        // Failures go to the log and status bar, not to a message box.
        log(owner, QStringLiteral("Error: ") + error);
        return false;
    }
    log(owner, TranFormat(QStringLiteral("DelTeleLogs_Fm"), QStringLiteral("删除 %s 之前的来电记录"), {dayText}));
    return true;
}

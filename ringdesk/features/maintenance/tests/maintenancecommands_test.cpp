// SPDX-License-Identifier: GPL-3.0-or-later
// Backup, compaction and the deletion of old calls on the engine this program was built for.
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/maintenance/callpurge.h"
#include "ringdesk/features/maintenance/databasebackup.h"
#include "ringdesk/features/maintenance/ui/maintenancecommands.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// MaintenanceCommands over the test data module, with its dialogs replaced by the fixture's
// answers. Today is fixed, log lines and box flags are collected, and the date picker records what
// it was offered and answers m_pickedDate. The folder chooser records its start and answers
// m_folder.
class MaintenanceTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeskDataTest::SetUp());
        // Made after the base SetUp so m_dm exists; reset in TearDown before the base tears the
        // database down.
        m_commands = std::make_unique<MaintenanceCommands>(*m_dm);
        m_commands->today = [this] { return m_today; };
        m_commands->addLogLine = [this](const QString& line) { m_log << line; };
        m_commands->inputDate = [this](QDate& day, const QString& caption, QWidget*) {
            m_dateShown = day;
            m_dateCaption = caption;
            // An invalid m_pickedDate plays a cancelled date dialog.
            if (!m_pickedDate.isValid())
                return false;
            day = m_pickedDate;
            return true;
        };
        m_commands->chooseFolder = [this](const QString& start, QWidget*) {
            m_folderStart = start;
            return m_folder;
        };
    }
    void TearDown() override
    {
        m_commands.reset();
        DeskDataTest::TearDown();
    }
    // The kind of each box too: some tests check how a question is put.
    void recordMessage(const QString& title, const QString& text, int flags) override
    {
        DeskDataTest::recordMessage(title, text, flags);
        m_flags << flags;
    }

    // Only number and time are written. The time goes through the dialect's date parameter, so the
    // same text works on the engine the tests are built for.
    void addCall(const QString& number, const QString& time)
    {
        exec("INSERT INTO " + q("Logs") + " (" + q("Tele") + ", " + q("CTime") + ") VALUES (?, " +
                 m_dm->dialect().dateParam("?") + ")",
             {number, time});
    }
    // Takes any connection, so a backup copy can be read with the same query. The numbers come in
    // call-time order.
    QStringList callNumbers(QSqlDatabase db)
    {
        const SqlDialect& d = m_dm->dialect();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT " + d.quote("Tele") + " FROM " + d.quote("Logs") + " ORDER BY " +
                           d.quote("CTime")))
            << q.lastError().text().toStdString();
        QStringList numbers;
        while (q.next())
            numbers << q.value(0).toString();
        return numbers;
    }
    QStringList callNumbers() { return callNumbers(m_dm->database()); }

    std::unique_ptr<MaintenanceCommands> m_commands;
    QList<int> m_flags;
    QStringList m_log;
    // Backups are therefore named 20240315, and the date dialog starts at 2024-02-29.
    QDate m_today{2024, 3, 15};
    QDate m_pickedDate;
    QDate m_dateShown;
    QString m_dateCaption;
    QString m_folder;
    QString m_folderStart;
};

// Deleting old calls ------------------------------------------------------------------------------

TEST_F(MaintenanceTest, DeletingUpToADayTakesTheWholeDayAndNothingAfterIt)
{
    // Calls on both sides of the chosen day: its first and last second go, the next midnight and
    // later stay.
    addCall("early", "2024-03-04 10:00:00");
    addCall("midnight", "2024-03-05 00:00:00");
    addCall("lastsecond", "2024-03-05 23:59:59");
    addCall("nextday", "2024-03-06 00:00:00");
    addCall("later", "2024-03-07 08:00:00");
    m_pickedDate = QDate(2024, 3, 5);
    EXPECT_TRUE(m_commands->DeleteCallsByTime(nullptr));
    EXPECT_EQ(callNumbers(), (QStringList{"nextday", "later"}));
    // Starts at the last day of the previous month; the warning names the chosen day.
    EXPECT_EQ(m_dateShown, QDate(2024, 2, 29));
    EXPECT_EQ(m_dateCaption, "删除之前的来电记录");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "删除 2024-03-05 之前的来电记录，此操作不能恢复！");
    // A yes/no warning, not an OK question, guards the delete.
    EXPECT_EQ(m_flags[0], MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(m_log, QStringList{"删除 2024-03-05 之前的来电记录"});
}

TEST_F(MaintenanceTest, DeletingStopsOnCancelOrNo)
{
    addCall("kept", "2020-01-01 00:00:00");
    // Cancel at the date stops before any box. Then IDNO at the warning stops before any delete or
    // log line.
    m_pickedDate = QDate();  // the date dialog cancelled
    EXPECT_FALSE(m_commands->DeleteCallsByTime(nullptr));
    EXPECT_TRUE(m_messages.isEmpty());
    m_pickedDate = QDate(2024, 1, 1);
    m_answers = {IDNO};
    EXPECT_FALSE(m_commands->DeleteCallsByTime(nullptr));
    EXPECT_EQ(callNumbers(), QStringList{"kept"});
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(MaintenanceTest, AFailedDeleteWritesAnErrorLine)
{
    // The view may not exist, so its result is not checked; only the table drop must succeed.
    QSqlQuery(m_dm->database()).exec("DROP VIEW " + m_dm->dialect().quote("vTeleLogs"));
    ASSERT_TRUE(QSqlQuery(m_dm->database()).exec("DROP TABLE " + m_dm->dialect().quote("Logs")));
    m_pickedDate = QDate(2024, 3, 5);
    EXPECT_FALSE(m_commands->DeleteCallsByTime(nullptr));
    ASSERT_EQ(m_log.size(), 1);
    // The error line is "Error: " followed by the statement text that deleteCallsUpTo reports.
    EXPECT_TRUE(m_log[0].startsWith("Error: DELETE FROM")) << m_log[0].toStdString();
}

TEST(DefaultPurgeDay, IsTheLastDayOfThePreviousMonth)
{
    // A leap-year February, a common-year one, and a January that crosses into the previous year.
    const std::pair<QDate, QDate> cases[] = {
        {{2024, 3, 15}, {2024, 2, 29}}, {{2023, 3, 1}, {2023, 2, 28}}, {{2024, 1, 31}, {2023, 12, 31}}};
    for (const auto& [today, expected] : cases)
        EXPECT_EQ(maintenance::defaultPurgeDay(today), expected) << today.toString().toStdString();
}

#if !RINGDESK_TEST_ENGINE_POSTGRES
// Backup of the embedded database -----------------------------------------------------------------

QString integrityOf(const QString& file)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
}

TEST_F(MaintenanceTest, EmbeddedBackupIsConsistentWhileACallIsBeingLogged)
{
    // Setup rows go in one transaction to keep the insert quick.
    m_dm->database().transaction();
    for (int i = 0; i < 2000; ++i)
        addCall(QString::number(i), "2024-01-01 00:00:00");
    m_dm->database().commit();
    // Another connection logs calls the whole time the backup runs.
    QAtomicInt stop;
    QAtomicInt written;
    // The writer uses its own connection, so its inserts are foreign writes to the backup. It
    // drops its query before closing, and removeDatabase waits until the thread is gone.
    QThread* writer = QThread::create([&] {
        QSqlDatabase db = m_db->openConnection("writer");
        QSqlQuery q(db);
        while (!stop.loadRelaxed()) {
            if (q.exec("INSERT INTO [Logs] ([Tele], [CTime]) VALUES ('w', '2024-03-15 10:00:00')"))
                written.fetchAndAddRelaxed(1);
        }
        q = QSqlQuery();
        db.close();
    });
    writer->start();
    // The backup starts only after 20 writer rows, so it surely overlaps foreign writes.
    while (written.loadRelaxed() < 20)
        QThread::msleep(1);
    const bool ok = m_commands->BackupDatabase(nullptr);
    stop.storeRelaxed(1);
    writer->wait();
    delete writer;
    QSqlDatabase::removeDatabase("writer");

    ASSERT_TRUE(ok) << m_messages.join('|').toStdString();
    const QString file = QDir(m_dm->appDir()).filePath("Backup/20240315.db");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + ".part"));
    EXPECT_EQ(integrityOf(file), "ok");
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(file);
        ASSERT_TRUE(copy.open());
        // The 2000 setup rows plus the 20 waited for must be in the copy. Rows the writer adds
        // later may or may not be.
        EXPECT_GE(callNumbers(copy).size(), 2020);
        copy.close();
    }
    QSqlDatabase::removeDatabase("copy");
    EXPECT_EQ(m_messages, QStringList{"现在开始备份数据库？"});
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_TRUE(m_log[0].endsWith("20240315.db"));
}

TEST_F(MaintenanceTest, BackupAndDeletionSayWhatTheyDidInTheMainWindowsStatusBar)
{
    QMainWindow main;
    // The message must reach the main window's bar though the command's owner is only a child of
    // it.
    auto* owner = new QWidget(&main);  // a command may be started from a control of the window
    main.setCentralWidget(owner);
    addCall("old", "2024-03-01 09:00:00");
    ASSERT_TRUE(m_commands->BackupDatabase(owner));
    // The message names the file with the platform's separators.
    const QString file = QDir::toNativeSeparators(QDir(m_dm->appDir()).filePath("Backup/20240315.db"));
    EXPECT_TRUE(main.statusBar()->currentMessage().contains(file))
        << main.statusBar()->currentMessage().toStdString();
    m_pickedDate = QDate(2024, 3, 5);
    ASSERT_TRUE(m_commands->DeleteCallsByTime(owner));
    EXPECT_EQ(main.statusBar()->currentMessage(), "删除 2024-03-05 之前的来电记录");
}

TEST_F(MaintenanceTest, ASecondBackupOnTheSameDayAsksBeforeReplacingTheFirst)
{
    addCall("first", "2024-03-15 09:00:00");
    ASSERT_TRUE(m_commands->BackupDatabase(nullptr));
    const QString file = QDir(m_dm->appDir()).filePath("Backup/20240315.db");
    const QByteArray firstCopy = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    addCall("second", "2024-03-15 09:05:00");

    // Cancel at the start or at the overwrite question keeps the first copy.
    m_messages.clear();
    // IDCANCEL at the start question stops before any copy. {IDOK, IDCANCEL} gets past it and
    // stops at the overwrite question.
    m_answers = {IDCANCEL};
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    m_answers = {IDOK, IDCANCEL};
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    EXPECT_EQ(m_messages,
              (QStringList{"现在开始备份数据库？", "现在开始备份数据库？", "是否覆盖原备份数据？"}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstCopy);
    f.close();

    // Both questions agreed: the copy now holds both calls.
    m_answers = {IDOK, IDOK};
    EXPECT_TRUE(m_commands->BackupDatabase(nullptr));
    QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy2");
    copy.setDatabaseName(file);
    ASSERT_TRUE(copy.open());
    EXPECT_EQ(callNumbers(copy), (QStringList{"first", "second"}));
    copy.close();
    // The handle is released before removeDatabase.
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase("copy2");
}

TEST_F(MaintenanceTest, ABackupFolderThatCannotBeMadeIsReported)
{
    const QString blocker = QDir(m_dm->appDir()).filePath("Backup");
    QFile f(blocker);
    // A plain file named Backup blocks the folder. The second message is the error after the start
    // question.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a file where the folder should be
    f.close();
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1], "不能创建目录：" + QDir::toNativeSeparators(blocker));
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(MaintenanceTest, AFailedCopyIsReported)
{
    // The day's file is a folder with something inside: it can be neither removed nor replaced.
    const QString target = QDir(m_dm->appDir()).filePath("Backup/20240315.db");
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    // Start and overwrite agreed, so the failure is in the copy itself, and it is the third
    // message.
    m_answers = {IDOK, IDOK};
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    ASSERT_EQ(m_messages.size(), 3);
    EXPECT_TRUE(m_messages[2].startsWith("Backup Failure!: ")) << m_messages[2].toStdString();
    // The half-made copy beside the target is removed after the failed rename.
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_TRUE(m_log.isEmpty());
}

// Compaction ----------------------------------------------------------------------------------------

TEST_F(MaintenanceTest, CompactionWorksOnTheConfiguredFileAndReconnects)
{
    // The configured file is not "Tele.db" in the program folder.
    const QString file = m_db->settings().file;
    ASSERT_FALSE(file.startsWith(m_dm->appDir()));
    m_dm->database().transaction();
    // Large rows, then deleted: their pages stay in the file until compaction gives them back.
    for (int i = 0; i < 3000; ++i)
        addCall(QString(200, u'x'), "2024-01-01 00:00:00");
    m_dm->database().commit();
    QSqlQuery(m_dm->database()).exec("DELETE FROM [Logs]");
    addCall("kept", "2024-03-01 00:00:00");
    // The checkpoint moves the write-ahead log into the main file, so its size includes the freed
    // pages before compaction.
    QSqlQuery(m_dm->database()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 before = QFileInfo(file).size();

    m_answers = {IDCANCEL};
    EXPECT_FALSE(m_commands->CompressDatabase(nullptr));
    // Cancel leaves the file untouched.
    EXPECT_EQ(QFileInfo(file).size(), before);

    EXPECT_TRUE(m_commands->CompressDatabase(nullptr));
    // Under a quarter of the size it had before.
    EXPECT_LT(QFileInfo(file).size(), before / 4);
    EXPECT_TRUE(m_dm->connected());
    EXPECT_EQ(callNumbers(), QStringList{"kept"});
    EXPECT_EQ(m_log, QStringList{"压缩数据库成功"});
    // Both runs ask the same question; the one with no answer queued went ahead.
    EXPECT_EQ(m_messages, (QStringList{"现在进行压缩与修复数据库？", "现在进行压缩与修复数据库？"}));
}

#else
// Backup of the server database --------------------------------------------------------------------

QString findPgTool(const QString& name)
{
    // PATH first, then each version's bin folder under /usr/lib/postgresql. Answers empty if
    // neither has the tool.
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    for (const QString& dir : QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists("/usr/lib/postgresql/" + dir + "/bin/" + name))
            return "/usr/lib/postgresql/" + dir + "/bin/" + name;
    return {};
}

TEST_F(MaintenanceTest, ServerDumpRestoresIntoAFreshDatabase)
{
    addCall("13800000000", "2024-03-15 09:00:00");
    // A value with a single quote checks that the dump keeps it intact.
    addCall("O'Brien", "2024-03-15 09:01:00");
    QTemporaryDir folder(m_dm->appDir() + "dump folder XXXXXX");  // a blank in the path
    ASSERT_TRUE(folder.isValid());
    m_folder = folder.path();
    ASSERT_TRUE(m_commands->BackupDatabase(nullptr)) << m_messages.join('|').toStdString();
    // The folder chooser starts at the program folder.
    EXPECT_EQ(m_folderStart, m_dm->appDir());
    const QString dump = folder.filePath("tele20240315.dump");
    ASSERT_TRUE(QFile::exists(dump));

    // A second backup the same day asks first.
    m_answers = {IDOK, IDCANCEL};
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    EXPECT_EQ(m_messages.last(), "是否覆盖原备份数据？");

    // pg_restore into a fresh database of the same server.
    TestDatabase fresh(SqlEngine::Postgres);
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    const ConnectionSettings& s = fresh.settings();
    // --no-owner: pg_restore does not try to give objects their recorded owners.
    QProcess restore;
    restore.start(findPgTool("pg_restore"),
                  {"--no-owner", "--host=" + s.host, "--port=" + QString::number(s.port),
                   "--username=" + s.user, "--dbname=" + s.database, dump});
    // Up to a minute for the restore.
    ASSERT_TRUE(restore.waitForFinished(60000));
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    EXPECT_EQ(callNumbers(fresh.db()), (QStringList{"13800000000", "O'Brien"}));
}

TEST_F(MaintenanceTest, AFailedServerDumpIsReportedAndLeavesNoFile)
{
    QTemporaryDir folder;
    // The folder does not exist, so the dump fails after the start question.
    m_folder = folder.filePath("missing/sub");  // pg_dump cannot create the file there
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_TRUE(m_messages[1].startsWith("Backup Failure!")) << m_messages[1].toStdString();
    EXPECT_FALSE(QFile::exists(m_folder + "/tele20240315.dump"));
    // Cancelling the folder dialog stops without a question more.
    m_messages.clear();
    m_folder.clear();
    // An empty folder answer counts as cancelled.
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    EXPECT_EQ(m_messages, QStringList{"现在开始备份数据库？"});
}

TEST_F(MaintenanceTest, AFailedServerDumpKeepsTheEarlierDumpOfTheDay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    m_folder = folder.path();
    const QString dump = folder.filePath("tele20240315.dump");
    QFile earlier(dump);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the morning's dump");
    earlier.close();
    const auto fileText = [&dump] {
        QFile f(dump);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // A port nobody listens on: pg_dump fails, after "replace it?" was answered yes.
    QSqlDatabase db = m_dm->database();
    const int port = db.port();
    // Changed on the shared connection handle, so the backup connects to a port with no server.
    db.setPort(1);
    m_answers = {IDOK, IDOK};
    EXPECT_FALSE(m_commands->BackupDatabase(nullptr));
    // Put back before any assertion can return early, so later steps and teardown use the real
    // port.
    db.setPort(port);
    ASSERT_EQ(m_messages.size(), 3) << m_messages.join('|').toStdString();
    EXPECT_TRUE(m_messages[2].startsWith("Backup Failure!")) << m_messages[2].toStdString();
    EXPECT_EQ(fileText(), QByteArray("the morning's dump"));
    // Only the earlier file remains, with no half-written copy beside it.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"tele20240315.dump"});

    // A dump that succeeds replaces it, and nothing is left beside it.
    m_answers = {IDOK, IDOK};
    ASSERT_TRUE(m_commands->BackupDatabase(nullptr)) << m_messages.join('|').toStdString();
    EXPECT_TRUE(fileText().startsWith("PGDMP"));  // the custom-format archive's signature
    // The replacement leaves no half-written copy beside the dump.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"tele20240315.dump"});
}

#endif

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The data module as the client starts it: settings file, language, questions and messages.
#include "deskdatatest.h"

#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/core/clientsettings.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/core/stateportsettingsstore.h"
#include "ringdesk/core/updatescript.h"
#include "testing/testenvironment.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// One recorded message box: its title, its text and the flags passed to the presenter.
struct Shown {
    QString title, text;
    int flags;
};

// Runs over the engine given by the instantiation. Unlike the base fixture, it keeps every field
// of each box.
class DataModuleTest : public DeskDataTest, public ::testing::WithParamInterface<SqlEngine> {
protected:
    // The tests start data modules of their own, from a settings file that holds only the database.
    void SetUp() override
    {
        // Removes the settings file before openDatabase writes a new one, so no entry left by an
        // earlier test carries over.
        QFile::remove(QString::fromStdString(testenv::sysDir() + "/ringdesk.ini"));
        useChinese();
        ASSERT_NO_FATAL_FAILURE(openDatabase(GetParam()));
        // No data module is opened here, unlike the base SetUp; each test constructs its own
        // TdmTele.
        answerMessages();
    }
    void recordMessage(const QString& title, const QString& text, int flags) override
    {
        // Title and flags are kept as well as the text, so tests can check a dialog's title and
        // its button set.
        m_shown.push_back({title, text, flags});
    }
    // No to a question the test has not scripted.
    int defaultAnswer(int flags) const override { return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK); }

    // Read by the data module when it is constructed. 2052 gives the Chinese section names and
    // 1033 the English ones, as the cases below show.
    static void setLanguage(int id) { qputenv("RINGSUITE_LANGID", QByteArray::number(id)); }
    static QString appDir() { return QString::fromStdString(testenv::appDir()) + u'/'; }

    const SqlDialect& d() const { return m_db->dialect(); }

    // Runs fn on a connection of its own, closed again at once: the module compacts the embedded
    // file at close, and a connection kept open would go on reading the replaced file.
    template <typename Fn> void look(Fn fn) const
    {
        // One fixed connection name is reused. removeDatabase runs after the inner scope, so no
        // QSqlDatabase handle for the name is still alive.
        const QString name = QStringLiteral("look");
        {
            QSqlDatabase db = m_db->openConnection(name);
            ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
            fn(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Section, Ident, Value of every State row in insertion order.
    QStringList stateRows() const
    {
        QStringList rows;
        look([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            // Every State row must also carry a ModiDate.
            EXPECT_TRUE(
                q.exec(QStringLiteral("SELECT Section, Ident, Value, ModiDate FROM State ORDER BY ID")))
                << q.lastError().text().toStdString();
            while (q.next()) {
                EXPECT_FALSE(q.value(3).isNull());
                rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
            }
        });
        return rows;
    }
    int logs() const
    {
        // Stays -1 when the count query fails.
        int n = -1;
        look([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Logs")) && q.next());
            n = q.value(0).toInt();
        });
        return n;
    }
    QStringList shownTexts() const
    {
        QStringList t;
        for (const Shown& s : m_shown)
            t << s.text;
        return t;
    }

    std::vector<Shown> m_shown;
};

std::string paramName(const ::testing::TestParamInfo<SqlEngine>& info)
{
    // Names each instance after its engine.
    return engineName(info.param);
}

QStringList expectedFirstRows(const QString& section, const QString& yes, const QString& no,
                              const QString& logFile)
{
    // These are the rows a first start writes: the first 14 entries of kClientSettings in order,
    // each label as the Ident. A YesNo default of "1" becomes the language's yes word, any other
    // value becomes no, and TeleLogsFile becomes the log path in the program folder.
    QStringList rows;
    int n = 0;
    for (const ClientSetting& s : kClientSettings) {
        // The post-increment stops the loop once 14 entries are taken: n is 14 only after rows 0
        // to 13.
        if (n++ == 14)
            break;
        QString value = QString::fromUtf8(s.defaultValue);
        if (s.kind == ClientSetting::Kind::YesNo)
            value = value == QLatin1String("1") ? yes : no;
        if (QLatin1String(s.key) == QLatin1String("TeleLogsFile"))
            value = logFile;
        rows << section + u'|' + QString::fromUtf8(s.label) + u'|' + value;
    }
    return rows;
}

TEST_P(DataModuleTest, FirstStartWritesTheFourteenSettingsAndTheRunLog)
{
    const QString logFile = appDir() + QStringLiteral("TeleLogs.txt");
    {
        TdmTele dm;
        ASSERT_TRUE(dm.connected()) << shownTexts().join(u'\n').toStdString();
        // UseAccess is true exactly on the embedded SQLite engine.
        EXPECT_EQ(dm.UseAccess, GetParam() == SqlEngine::Sqlite);
        EXPECT_EQ(stateRows(), expectedFirstRows(QStringLiteral("系统参数"), QStringLiteral("是"),
                                                 QStringLiteral("否"), logFile));
        EXPECT_TRUE(dm.SaveTeleLogs);
        EXPECT_FALSE(dm.UseComputerTime);
        EXPECT_TRUE(dm.ShowAddress);
        EXPECT_TRUE(dm.ShowRemark);
        EXPECT_FALSE(dm.SendDTMF_Encode);
        EXPECT_EQ(dm.ShowTeleNoSeconds, 60);
        EXPECT_EQ(dm.TeleLogsFile, logFile);

        // The main window's first show adds its own rows through the same lookup.
        EXPECT_EQ(dm.ReadSettingInt(QStringLiteral("ListLogsCount")), 10);
        EXPECT_EQ(dm.ReadSettingInt(QStringLiteral("BillPaperWidth")), 32);
        // Each read of a setting that has no row yet adds one, so 14 + 2 = 16.
        EXPECT_EQ(stateRows().size(), 16);
    }
    // The run log is checked only after dm has been destroyed, so its end line is written by then.
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last CR LF
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" 开始运行")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 结束运行")));
    // A 19-character timestamp (yyyy-MM-dd hh:mm:ss), then a space and four characters.
    EXPECT_EQ(lines[0].size(), 19 + 5);
    EXPECT_TRUE(m_shown.empty()) << shownTexts().join(u'\n').toStdString();
}

TEST_P(DataModuleTest, OtherLanguagesUseSystemAndYesNo)
{
    {
        TdmTele chinese;
    }
    // The Chinese rows (on the embedded file also the close-time compaction row) are not found
    // under the other language; new rows with defaults stand beside them.
    const int chineseRows = int(stateRows().size());
    EXPECT_EQ(chineseRows, GetParam() == SqlEngine::Sqlite ? 15 : 14);
    // The first module has already closed. The new one looks up English labels under "System",
    // does not find the Chinese rows, and writes 14 rows of its own.
    setLanguage(1033);
    TdmTele dm;
    EXPECT_EQ(dm.settingsSection(), QStringLiteral("System"));
    const QStringList rows = stateRows();
    ASSERT_EQ(rows.size(), chineseRows + 14);
    EXPECT_EQ(rows.mid(chineseRows),
              expectedFirstRows(QStringLiteral("System"), QStringLiteral("Yes"), QStringLiteral("No"),
                                appDir() + QStringLiteral("TeleLogs.txt")));
    EXPECT_TRUE(dm.SaveTeleLogs);
}

TEST_P(DataModuleTest, StoredValuesAreLoadedAndTheSettingsFileOverridesTheSeconds)
{
    {
        TdmTele dm;
        // Values are stored under their Chinese labels directly. The stored "\\n" in the prefix is
        // read back as a carriage return, as the SendPassword_Pre check shows.
        dm.WriteStateValue(dm.settingsSection(), QStringLiteral("发送密码的前缀"), QStringLiteral("#\\n*"));
        dm.WriteStateValue(dm.settingsSection(), QStringLiteral("使用计算机时间"), QStringLiteral("是"));
        dm.WriteStateInt(dm.settingsSection(), QStringLiteral("显示来电时间"), 30);
    }
    TdmTele plain;
    EXPECT_EQ(plain.SendPassword_Pre, QStringLiteral("#\r*"));
    EXPECT_TRUE(plain.UseComputerTime);
    EXPECT_EQ(plain.ShowTeleNoSeconds, 30);

    // A settings file entry under the same section and label wins for ShowTeleNoSeconds, while the
    // State row itself stays 30.
    WriteIniInteger("系统参数", "显示来电时间", 7);
    TdmTele overridden;
    EXPECT_EQ(overridden.ShowTeleNoSeconds, 7);
    EXPECT_EQ(overridden.ReadStateInt(overridden.settingsSection(), QStringLiteral("显示来电时间"), 0), 30);
}

TEST_P(DataModuleTest, ALabelWithAQuoteFromALanguageFileNamesItsRow)
{
    const QString languageFile =
        appDir() + QString::fromStdString(platform::programBaseName()) + QStringLiteral(".otl");
    {
        QFile f(languageFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A language file named after the program, in the program folder, renames the SaveTeleLogs
        // label. TranInit reloads the translations so the module uses the new label as the row's
        // Ident.
        f.write("[Messages]\r\nSaveTeleLogs=Keep the caller's calls\r\n");
    }
    TranInit({});
    {
        TdmTele dm;
        EXPECT_EQ(dm.settingIdent(QStringLiteral("SaveTeleLogs")), QStringLiteral("Keep the caller's calls"));
        EXPECT_TRUE(dm.SaveTeleLogs);
        // Stored under the translated label, apostrophe included, and read back by the next module
        // through that same label.
        dm.WriteSettingBool(QStringLiteral("SaveTeleLogs"), false);
    }
    {
        TdmTele dm;
        EXPECT_FALSE(dm.SaveTeleLogs);
    }
    // Once the language file is gone and the translations are reloaded, the row written under the
    // translated label stays as is in the Chinese section.
    QFile::remove(languageFile);
    TranInit({});
    EXPECT_TRUE(stateRows().contains(QStringLiteral("系统参数|Keep the caller's calls|否")));
    EXPECT_TRUE(m_shown.empty()) << shownTexts().join(u'\n').toStdString();
}

TEST_P(DataModuleTest, LogCallFollowsSaveTeleLogsAndUseComputerTime)
{
    TdmTele dm;
    const QDateTime call(QDate(2024, 2, 29), QTime(23, 59, 58));
    // LogCall returns the stored time as text in yyyy-MM-dd hh:mm:ss form.
    EXPECT_EQ(dm.LogCall(QStringLiteral("0755-1234"), call), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(logs(), 1);

    // With SaveTeleLogs off, nothing is stored and an empty string is returned.
    dm.SaveTeleLogs = false;
    EXPECT_EQ(dm.LogCall(QStringLiteral("0755-9999"), call.addDays(1)), QString());
    EXPECT_EQ(logs(), 1);

    dm.SaveTeleLogs = true;
    // UseComputerTime replaces the given time with the current one. The one-second margins on both
    // sides allow for the clock ticking between reads.
    dm.UseComputerTime = true;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString written = dm.LogCall(QStringLiteral("0755-5555"), call);
    const QDateTime when = QDateTime::fromString(written, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(when.isValid()) << written.toStdString();
    EXPECT_GE(when, before);
    EXPECT_LE(when, QDateTime::currentDateTime().addSecs(1));

    RecordSet& q = dm.aqyTele();
    q.setSql(QStringLiteral("SELECT CTime FROM Logs WHERE ID = (SELECT MAX(ID) FROM Logs)"));
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    // The stored CTime equals the text LogCall returned.
    EXPECT_EQ(q.fieldText(QStringLiteral("CTime")), written);
}

TEST_P(DataModuleTest, NewestCallTimeIsThatOfTheLastStoredCall)
{
    TdmTele dm;
    // With no stored calls, the result is an invalid time.
    EXPECT_FALSE(dm.NewestCallTime().isValid());
    const QDateTime later(QDate(2024, 3, 1), QTime(9, 30, 15));
    dm.LogCall(QStringLiteral("1"), later);
    dm.LogCall(QStringLiteral("2"), later.addDays(-1));  // stored last, though earlier
    // The result follows the highest stored ID, not the latest time.
    EXPECT_EQ(dm.NewestCallTime(), later.addDays(-1));
}

TEST_P(DataModuleTest, LogCallReportsErrorsAsText)
{
    TdmTele dm;
    // The view is dropped before the Logs table it selects from.
    QSqlQuery(dm.database()).exec(QStringLiteral("DROP VIEW vTeleLogs"));
    QSqlQuery(dm.database()).exec(QStringLiteral("DROP TABLE Logs"));
    const QString result = dm.LogCall(QStringLiteral("1"), QDateTime::currentDateTime());
    EXPECT_TRUE(result.startsWith(QStringLiteral("Error: "))) << result.toStdString();
}

TEST_P(DataModuleTest, ConnectionFailureIsShownWithThePasswordMasked)
{
    if (GetParam() == SqlEngine::Sqlite) {
        // Points either at a folder that does not exist or at a server database that does not
        // exist. The server password contains a quote so that masking is tested on it.
        WriteIniString("Access", "DatabaseName", testenv::root() + "/no-such-folder/Tele.db");
    } else {
        WriteIniString("MSSQL", "DatabaseName", "no_such_database");
        WriteIniString("MSSQL", "Password", "Sec'ret-3915");
    }
    TdmTele dm;
    EXPECT_FALSE(dm.connected());
    const QStringList texts = shownTexts();
    int failure = -1;
    // Finds the first message starting with the connection-failure prefix and a CR.
    for (int i = 0; i < texts.size() && failure < 0; ++i)
        if (texts[i].startsWith(QStringLiteral("连接数据库失败：\r")))
            failure = i;
    ASSERT_GE(failure, 0) << texts.join(u'\n').toStdString();
    // The password text must appear in no message at all.
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("Sec'ret")));
    if (GetParam() == SqlEngine::Postgres)
        EXPECT_TRUE(texts[failure].contains(QStringLiteral("Password=****")));
    else
        EXPECT_TRUE(texts[failure].contains(QStringLiteral("no-such-folder")));
    // Every settings read then shows its statement and goes on with the default.
    EXPECT_GE(texts.size() - failure - 1, 14);
    // Defaults stand when the settings reads fail, and LogCall still reports an error instead of
    // storing.
    EXPECT_TRUE(dm.SaveTeleLogs);
    EXPECT_EQ(dm.ShowTeleNoSeconds, 60);
    EXPECT_TRUE(
        dm.LogCall(QStringLiteral("1"), QDateTime::currentDateTime()).startsWith(QStringLiteral("Error: ")));
}

TEST_P(DataModuleTest, TablesAndDeletingAllRows)
{
    TdmTele dm;
    EXPECT_TRUE(dm.TableExists(QStringLiteral("vTeleLogs")));
    EXPECT_TRUE(dm.TableExists(QStringLiteral("Users")));
    // Only exact names count: vLogs does not exist.
    EXPECT_FALSE(dm.TableExists(QStringLiteral("vLogs")));

    QSqlQuery(dm.database()).exec(QStringLiteral("INSERT INTO Users (Tele1) VALUES ('1')"));
    auto users = [&] {
        QSqlQuery q(dm.database());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM Users"));
        q.next();
        return q.value(0).toInt();
    };
    // Deleting asks twice. A No to the first question stops at once; Yes, then Cancel on the
    // second, also stops. That makes three boxes: the first question twice and the OK/Cancel
    // question once.
    m_answers = {IDNO};
    EXPECT_FALSE(dm.DeleteAllRows(QStringLiteral("Users"), false));
    m_answers = {IDYES, IDCANCEL};
    EXPECT_FALSE(dm.DeleteAllRows(QStringLiteral("Users"), false));
    EXPECT_EQ(users(), 1);
    ASSERT_EQ(m_shown.size(), 3u);
    EXPECT_EQ(m_shown[0].text, QStringLiteral("删除所有数据！数据将不可恢复，是否继续？: Users"));
    EXPECT_EQ(m_shown[2].text, QStringLiteral("删除所有数据！想清楚了吗？: Users"));
    EXPECT_EQ(m_shown[2].flags & 0x0F, int(MB_OKCANCEL));

    m_answers = {IDYES, IDOK};
    EXPECT_TRUE(dm.DeleteAllRows(QStringLiteral("Users"), false));
    EXPECT_EQ(users(), 0);
    QSqlQuery(dm.database()).exec(QStringLiteral("INSERT INTO Users (Tele1) VALUES ('2')"));
    m_shown.clear();
    // Passing true skips both questions.
    EXPECT_TRUE(dm.DeleteAllRows(QStringLiteral("Users"), true));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(users(), 0);
    // A name holding more than a table name is refused, and nothing is dropped.
    EXPECT_FALSE(dm.DeleteAllRows(QStringLiteral("Users; DROP TABLE Logs"), true));
    EXPECT_TRUE(dm.TableExists(QStringLiteral("Logs")));
}

TEST_P(DataModuleTest, UpgradeScriptRunsWhenConnecting)
{
    // The script's name depends on the dialect.
    const QString script = appDir() + updatescript::scriptName(d());
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "INSERT INTO State (Section, Ident, Value) VALUES ('系统状态', 'from script', 'x')\r\nGO\r\n");
    }
    TdmTele dm;
    // After running, the script is removed and Update.log is written in the program folder.
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_EQ(dm.ReadStateValue(QStringLiteral("系统状态"), QStringLiteral("from script"), QString()),
              QStringLiteral("x"));
    EXPECT_TRUE(QFile::exists(appDir() + QStringLiteral("Update.log")));
}

TEST_P(DataModuleTest, PortSettingsLiveInTheirOwnSection)
{
    struct Case {
        int language;
        const char* section;
        const char* ident;
    } cases[] = {{2052, "通讯端口", "串口名称"}, {1033, "Comport", "PortName"}};
    for (const Case& c : cases) {
        setLanguage(c.language);
        TdmTele dm;
        StatePortSettingsStore store(dm);
        EXPECT_EQ(store.section(), QString::fromUtf8(c.section));
        EXPECT_EQ(store.readValue(QStringLiteral("PortName"), QString()), QString());
        // Writing through the base-class reference shows the box session's calls land in the same
        // rows.
        boxlink::PortSettingsStore& asBoxStore = store;  // as the box session uses it
        asBoxStore.writeValue(QStringLiteral("PortName"), QStringLiteral("/dev/ttyUSB0"));
        // Store keys are English names mapped to the language's idents: PortName is the third
        // field under Chinese and PortName under English, and BaudRate becomes 波特率 or BaudRate.
        store.writeValue(QStringLiteral("BaudRate"), QStringLiteral("7"));
        EXPECT_EQ(dm.ReadStateValue(QString::fromUtf8(c.section), QString::fromUtf8(c.ident), QString()),
                  QStringLiteral("/dev/ttyUSB0"));
        EXPECT_EQ(store.readValue(QStringLiteral("BaudRate"), QStringLiteral("0")), QStringLiteral("7"));
    }
    // Each language found only its own rows.
    EXPECT_TRUE(stateRows().contains(QStringLiteral("通讯端口|波特率|7")));
    EXPECT_TRUE(stateRows().contains(QStringLiteral("Comport|BaudRate|7")));
}

// Instantiated only for kTestEngine.
INSTANTIATE_TEST_SUITE_P(Engine, DataModuleTest, ::testing::Values(kTestEngine), paramName);

// --- the embedded file only -------------------------------------------------------------------

class EmbeddedFileTest : public DataModuleTest {};

TEST_P(EmbeddedFileTest, MissingFileAsksAndTheChosenFileIsUsedForThisRunOnly)
{
    const QString configured = QString::fromStdString(testenv::root()) + QStringLiteral("/absent.db");
    const QString chosen = QString::fromStdString(testenv::root()) + QStringLiteral("/chosen.db");
    WriteIniString("Access", "DatabaseName", configured.toStdString());
    m_answers = {IDYES};
    QString offeredStart, offeredFilter;
    // The callback stands in for the file dialog: it receives the configured path as its start and
    // returns the chosen path.
    TdmTele dm([&](const QString& start, const QString& filter) {
        offeredStart = start;
        offeredFilter = filter;
        return chosen;
    });
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown[0].title, QStringLiteral("连接数据库"));
    EXPECT_EQ(m_shown[0].text, QStringLiteral("数据库文件不存在！是否现在选择？"));
    EXPECT_EQ(offeredStart, configured);
    EXPECT_TRUE(dm.connected());
    // The chosen file is created and the configured one is not. The settings file still names the
    // configured path, so the choice lasts for this run only.
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(configured));
    EXPECT_EQ(ReadIniString("Access", "DatabaseName", ""), configured.toStdString());
}

TEST_P(EmbeddedFileTest, DecliningMakesANewDatabaseAtTheConfiguredPlace)
{
    WriteIniString("Access", "DatabaseName", "Fresh.db");  // a bare name: in the program folder
    m_answers = {IDNO};
    TdmTele dm;
    EXPECT_TRUE(dm.connected());
    // Declining creates the bare configured name in the program folder, and that one question is
    // the only box shown.
    EXPECT_TRUE(QFile::exists(appDir() + QStringLiteral("Fresh.db")));
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_P(EmbeddedFileTest, AFirstStartWithoutSettingsMakesTheDefaultDatabaseWithoutAsking)
{
    // With no settings file at all, Tele.db is made in the program folder without any question.
    QFile::remove(QString::fromStdString(testenv::sysDir() + "/ringdesk.ini"));
    TdmTele dm;
    EXPECT_TRUE(dm.connected());
    EXPECT_TRUE(QFile::exists(appDir() + QStringLiteral("Tele.db")));
    EXPECT_TRUE(m_shown.empty());
}

TEST_P(EmbeddedFileTest, CompactionAtCloseAndOnCommandKeepsEveryRow)
{
    const QString file = appDir() + QStringLiteral("Custom.db");
    WriteIniString("Access", "DatabaseName", "Custom.db");
    m_answers = {IDNO};
    qint64 before = 0;
    {
        TdmTele dm;
        {
            QSqlDatabase db = dm.database();
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO Logs (Tele, Note) VALUES (?, ?)"));
            // 2000 rows of 300 characters, cut back to 500, leave free pages for compaction to
            // reclaim. The TRUNCATE checkpoint moves the WAL into the main file so its size counts
            // them.
            for (int i = 0; i < 2000; ++i) {
                q.addBindValue(QString::number(i));
                q.addBindValue(QString(300, u'n'));
                ASSERT_TRUE(q.exec());
            }
            db.commit();
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM Logs WHERE ID > 500")));
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        before = QFileInfo(file).size();

        EXPECT_TRUE(dm.CompactDatabase());  // on command: reconnects afterwards
        EXPECT_TRUE(dm.connected());
        EXPECT_LT(QFileInfo(file).size(), before);
        QSqlQuery(dm.database()).exec(QStringLiteral("DELETE FROM Logs WHERE ID > 100"));
        // These deletions may still sit in the WAL, so before adds its size to the main file's.
        before = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
    }  // at close: CompactAccessDB_Close is Yes by default
    // Close-time compaction leaves a smaller file and no WAL, and all 100 remaining rows survive.
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Logs")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 100);
    }
    db.close();
    // The handle is cleared before removeDatabase so no open reference to "check" remains.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

TEST_P(EmbeddedFileTest, NoCompactionAtCloseWhenTheSettingSaysNo)
{
    // A compaction replaces the file, so the file keeps its inode exactly when none ran.
    auto inode = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    };
    const QString file = appDir() + QStringLiteral("Keep.db");
    WriteIniString("Access", "DatabaseName", "Keep.db");
    m_answers = {IDNO};
    {
        TdmTele dm;
        // Turns close-time compaction off for the next module; this one still closes under the
        // previous setting.
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
    }
    const auto before = inode(file);
    {
        TdmTele dm;
    }
    // Same inode: the module that ran with the setting off compacted nothing at close.
    EXPECT_EQ(inode(file), before);
    {
        TdmTele dm;
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), true);
    }
    // Turning the setting back on takes effect at this module's own close, so the file is
    // replaced.
    EXPECT_NE(inode(file), before);
}

INSTANTIATE_TEST_SUITE_P(Engine, EmbeddedFileTest, ::testing::Values(SqlEngine::Sqlite), paramName);

}  // namespace

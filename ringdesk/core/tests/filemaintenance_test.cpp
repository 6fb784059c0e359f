// SPDX-License-Identifier: GPL-3.0-or-later
// File-level pieces of the data module: compaction of the embedded file, the run log, connection texts.
#include "ringdesk/core/compaction.h"
#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/runlog.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/sqldialect.h"
#include "testing/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Exercises file-level helpers on files under testenv::root(): compacting an SQLite file,
// appending to the run log, splitting server names and masking connection text, and backing up a
// live database. withFile gives each block a named connection that is closed and removed when the
// block ends. This matters because a test below shows that compaction refuses a file while another
// connection holds it. tempPath joins the root and a file name with a slash.
QString tempPath(const QString& name)
{
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

// Runs fn on a fresh connection to the SQLite file, then closes it.
template <typename Fn> void withFile(const QString& file, Fn fn)
{
    {
        // The fixed name file-test allows only one withFile at a time. The inner block destroys db
        // before removeDatabase runs, so no handle still refers to the connection when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file-test"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("file-test"));
}

TEST(Compaction, KeepsEveryRowAndGivesBackFreedSpace)
{
    const QString file = tempPath(QStringLiteral("compact.db"));
    withFile(file, [](QSqlDatabase& db) {
        ASSERT_TRUE(schema::ensure(db, dialectFor(SqlEngine::Sqlite)));
        // One transaction around the 3000 inserts keeps setup short. Each row carries 200
        // characters, so deleting two thirds of them frees enough pages for compaction to shrink
        // the file.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO Logs (Tele, CTime, Note) VALUES (?, '2024-01-01 00:00:00', ?)"));
        for (int i = 0; i < 3000; ++i) {
            q.addBindValue(QString::number(i));
            q.addBindValue(QString(200, u'x'));
            ASSERT_TRUE(q.exec());
        }
        db.commit();
        // IDs start at 1, so this keeps rows 1 to 1000. The count, MIN and MAX checked after
        // compaction are therefore 1000, 1 and 1000.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM Logs WHERE ID > 1000")));
    });
    const qint64 before = QFileInfo(file).size();

    ASSERT_TRUE(CompactAccessFile(file, QStringLiteral("3915")));
    EXPECT_LT(QFileInfo(file).size(), before);
    withFile(file, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM Logs")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1000);
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_EQ(q.value(2).toInt(), 1000);
    });
    // No temporary file is left beside the database.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("~CP*")}).size(), 0);
}

TEST(Compaction, RefusesWhileAnotherConnectionHoldsTheFile)
{
    const QString file = tempPath(QStringLiteral("busy.db"));
    withFile(file, [&](QSqlDatabase& db) {
        // Setting up the session before the schema is made matches how the data module opens the
        // file. While this connection is open, compaction must return false and leave the inserted
        // row readable.
        dialectFor(SqlEngine::Sqlite).prepareSession(db);  // write-ahead log, as the data module runs it
        ASSERT_TRUE(schema::ensure(db, dialectFor(SqlEngine::Sqlite)));
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO Logs (Tele) VALUES ('1')")));
        EXPECT_FALSE(CompactAccessFile(file));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Logs")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    });
    // By now withFile has closed and removed the connection, so the same file compacts.
    EXPECT_TRUE(CompactAccessFile(file));  // once it is closed
}

TEST(Compaction, FailsQuietlyAndLeavesOtherFilesAlone)
{
    EXPECT_FALSE(CompactAccessFile(tempPath(QStringLiteral("missing.db"))));
    const QString notADatabase = tempPath(QStringLiteral("text.db"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Compaction must fail both for a missing file and for one that is not a database.
        // Afterwards the text file's bytes are checked to be unchanged.
        f.write("this is not a database file at all, only some text");
    }
    EXPECT_FALSE(CompactAccessFile(notADatabase));
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("this is not a database file at all, only some text"));
}

TEST(RunLog, AppendsTimedLinesEndingInCrLf)
{
    const QString file = tempPath(QStringLiteral("TeleLogs.txt"));
    const QDateTime t(QDate(2024, 7, 8), QTime(9, 10, 11));
    // The fixed time makes the stamps predictable. The second entry is 5 seconds later, so
    // 09:10:11 becomes 09:10:16, and each line ends in CRLF.
    ASSERT_TRUE(appendRunLog(file, QStringLiteral("开始运行"), nullptr, t));
    ASSERT_TRUE(appendRunLog(file, QStringLiteral("结束运行"), nullptr, t.addSecs(5)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("2024-07-08 09:10:11 开始运行\r\n2024-07-08 09:10:16 结束运行\r\n"));

    QString error;
    // Appending inside a folder that does not exist fails, and the error text must name that
    // folder.
    EXPECT_FALSE(
        appendRunLog(tempPath(QStringLiteral("no-such-folder/TeleLogs.txt")), QStringLiteral("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-folder")));
}

TEST(ConnectionText, ServerNameAndMaskedPassword)
{
    struct Case {
        const char* serverName;
        const char* host;
        int port;
    } cases[] = {
        {"db.example.lan", "db.example.lan", 0},
        {"10.0.0.5,6543", "10.0.0.5", 6543},
        {"(local)", "localhost", 0},
        {" host , 70000", "host", 0},
    };
    // A bare name gives port 0, and (local) becomes localhost. In " host , 70000" the spaces are
    // trimmed, and 70000, above the largest TCP port 65535, leaves the port at 0.
    for (const Case& c : cases) {
        ConnectionSettings s;
        s.setServerName(QLatin1String(c.serverName));
        EXPECT_EQ(s.host, QLatin1String(c.host)) << c.serverName;
        EXPECT_EQ(s.port, c.port) << c.serverName;
    }
    ConnectionSettings s;
    s.useAccess = false;
    s.setServerName(QStringLiteral("db,5433"));
    s.database = QStringLiteral("Tele");
    s.user = QStringLiteral("dovan");
    s.password = QStringLiteral("s3cret-3915");
    const QString text = s.description();
    // The description must show the port and the user, and a masked password, but never any part
    // of the password itself.
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Password=****")));
    EXPECT_TRUE(text.contains(QStringLiteral("Port=5433")));
    EXPECT_TRUE(text.contains(QStringLiteral("User ID=dovan")));
}

TEST(Backup, SqliteCopyHoldsTheRows)
{
    const QString file = tempPath(QStringLiteral("live.db"));
    const QString copy = tempPath(QStringLiteral("copy.db"));
    withFile(file, [&](QSqlDatabase& db) {
        ASSERT_TRUE(schema::ensure(db, dialectFor(SqlEngine::Sqlite)));
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("INSERT INTO Users (Tele1) VALUES ('123')")));
        QString error;
        // The backup runs while the source connection is still open and has just written the row.
        ASSERT_TRUE(dialectFor(SqlEngine::Sqlite).backupTo(db, copy, &error)) << error.toStdString();
    });
    withFile(copy, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Tele1 FROM Users")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("123"));
    });
}

}  // namespace

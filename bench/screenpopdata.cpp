// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenpopdata.h"

#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/datamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace benchdata {
namespace {

// Connection name of the PostgreSQL maintenance connection; the constructor opens it under this
// name and the destructor finds it again by the same name.
const QString kAdmin = QStringLiteral("admin");

}  // namespace

// Every failure in the benchmarks ends here, with the application name and exit status 1, so the
// table in main is never printed after a failure.
[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                 qUtf8Printable(what));
    std::exit(1);
}

// The telephone columns as the bench fills them, digits only as a box reports them: Tele1 a
// landline, Tele2 a mobile, the others on every third contact.
const char* const kPrefixes[] = {"0755", "139", "010", "020", "07558", "400"};

// k must be 1 … 6, since it indexes kPrefixes. The suffix is the last eight digits of 10000000 +
// i·7 + k, e.g. i = 3, k = 2 gives 10000023 and so "13910000023".
QString contactTele(int i, int k)
{
    return QString::fromLatin1(kPrefixes[k - 1]) + QString::number(10000000 + i * 7 + k).right(8);
}

// No prefix in kPrefixes is "0571", so no contact has these numbers, e.g. i = 5 gives
// "057130000005".
QString unknownNumber(int i)
{
    return QStringLiteral("0571") + QString::number(30000000 + i);
}

// The same rows in SQL, set-based: one statement per table.
QString teleSql(SqlEngine e, int k, const QString& i)
{
    // The same arithmetic as contactTele, but in SQL over the column expression i; PostgreSQL
    // takes the last eight characters with right(), SQLite with substr(…, -8).
    const QString digits = QStringLiteral("CAST(10000000 + %1 * 7 + %2 AS TEXT)").arg(i).arg(k);
    const QString number = QStringLiteral("'%1' || %2")
                               .arg(QLatin1String(kPrefixes[k - 1]),
                                    e == SqlEngine::Postgres ? QStringLiteral("right(%1, 8)").arg(digits)
                                                             : QStringLiteral("substr(%1, -8)").arg(digits));
    // Tele1 and Tele2 are set on every contact; Tele3 … Tele6 only where (i + k) % 3 = 0, else the
    // CASE gives NULL, so each contact gets one or two of them (i = 1: only Tele5; i = 3: Tele3
    // and Tele6).
    if (k <= 2)
        return number;
    return QStringLiteral("CASE WHEN (%1 + %2) % 3 = 0 THEN %3 END").arg(i).arg(k).arg(number);
}

// Runs one statement and dies with the driver's error and the first 200 characters of the SQL.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        die(q.lastError().text() + QStringLiteral(" in ") + sql.left(200));
}

// Both inserts run in one transaction. ANALYZE runs after the commit, so the planner has
// statistics on the filled tables before any call is measured.
void fill(TdmTele& dm, int contacts, int calls)
{
    QSqlDatabase db = dm.database();
    const SqlDialect& d = dm.dialect();
    const SqlEngine e = d.engine();
    const bool pg = e == SqlEngine::Postgres;
    // series and sqliteSeries go together: on PostgreSQL the FROM is generate_series and the
    // prefix is empty; on SQLite the prefix defines the recursive table s that the FROM names.
    // Either way i runs from 0 to n − 1.
    const auto series = [&](const QString& n) {
        return pg ? QStringLiteral("generate_series(CAST(0 AS BIGINT), %1 - 1) AS s(i)").arg(n)
                  : QStringLiteral("s");
    };
    const auto sqliteSeries = [&](int n) {
        return pg ? QString()
                  : QStringLiteral(
                        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                        .arg(n - 1);
    };
    // Call i is placed i·20 seconds after the start, so 1,000,000 calls span 20,000,000 s, about
    // 231 days.
    const QString timeAt =
        pg ? QStringLiteral("to_char(timestamp '2023-01-01' + make_interval(secs => i * 20), "
                            "'YYYY-MM-DD HH24:MI:SS')")
           : QStringLiteral("datetime('2023-01-01', '+' || (i * 20) || ' seconds')");
    if (!db.transaction())
        die(db.lastError().text());
    QStringList teles;
    for (int k = 1; k <= 6; ++k)
        teles << teleSql(e, k, QStringLiteral("i"));
    // The contact names '客户' || i are what the known-caller check in the screen-pop run expects;
    // Corp cycles over 5000 values.
    exec(db,
         sqliteSeries(contacts) + QStringLiteral("INSERT INTO ") + d.quote(QStringLiteral("Users")) +
             QStringLiteral(" (") + d.quote(QStringLiteral("User")) +
             QStringLiteral(", Corp, Tele1, Tele2, Tele3, Tele4, Tele5, Tele6, CDate) SELECT '客户' || i, "
                            "'公司' || (i % 5000), ") +
             teles.join(QStringLiteral(", ")) + QStringLiteral(", ") +
             d.dateParam(QStringLiteral("'2023-01-01 08:00:00'")) + QStringLiteral(" FROM ") +
             series(QString::number(contacts)));
    // Calls: a known caller nine times in ten (landline or mobile), 40 % handled.
    const QString contact = QStringLiteral("((i * 7919) % %1)").arg(contacts);
    // The %1 is filled with an empty string, so every tenth call (i % 10 = 0) comes from '0'
    // followed by 20000000 + i, with a NULL UserID. Of the rest, even i ring from the contact's
    // Tele1 and odd i from Tele2, with UserID contact + 1. Done is true where i % 5 < 2, two calls
    // in five.
    exec(db,
         sqliteSeries(calls) +
             QStringLiteral("INSERT INTO Logs (Tele, CTime, Done, UserID) SELECT CASE WHEN i % 10 = 0 THEN "
                            "'0%1' || (20000000 + i) WHEN i % 2 = 0 THEN %2 ELSE %3 END, ")
                 .arg(QString(), teleSql(e, 1, contact), teleSql(e, 2, contact)) +
             d.dateParam(timeAt) + QStringLiteral(", (i % 5 < 2), CASE WHEN i % 10 = 0 THEN NULL ELSE ") +
             contact + QStringLiteral(" + 1 END FROM ") + series(QString::number(calls)));
    if (!db.commit())
        die(db.lastError().text());
    exec(db, QStringLiteral("ANALYZE"));
}

// The raw termios lets record bytes pass without line handling. The master is non-blocking, which
// drain and writeAll rely on.
Pty openPty()
{
    Pty p;
    int slave = -1;
    char name[256];
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&p.master, &slave, name, &raw, nullptr) != 0)
        die(QStringLiteral("openpty: ") + QString::fromLocal8Bit(std::strerror(errno)));
    // The slave stays open here too, so that the line survives the session's closes.
    p.slavePath = QString::fromLocal8Bit(name);
    ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
    return p;
}

// On the non-blocking master, read returns −1 with EAGAIN once nothing is pending, which ends the
// loop. Whatever the session wrote to the line is thrown away before the next ring.
void drain(int fd)
{
    char buf[256];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

// Partial writes continue from where they stopped. EAGAIN and EINTR, and a zero return, are
// retried at once in this loop; any other error dies.
void writeAll(int fd, const boxsim::Bytes& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0)
            written += size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            die(QStringLiteral("write to the pty"));
    }
}

// Takes the rank nearest q·(n − 1). With 200 values the median is ms[100] (0.5·199 + 0.5 = 100)
// and p99 is ms[197] (0.99·199 + 0.5 = 197.51). It needs at least one value, which rounds ≥ 1
// provides.
Row summary(const QString& engine, const QString& what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min<size_t>(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))];
    };
    return {engine, what, int(ms.size()), at(0.5), at(0.99)};
}

// For both engines the app folder and the settings file move to appDir; SQLite stops there with
// the defaults. For PostgreSQL a database named after the application (dashes as underscores) and
// the process id is created, and the settings file is pointed at it with host,port and an empty
// password.
ScratchDatabase::ScratchDatabase(SqlEngine engine, const QString& appDir)
{
    platform::setAppDirOverride(appDir.toStdString());
    SetIniFileName((appDir + QStringLiteral("ringdesk.ini")).toStdString());
    if (engine != SqlEngine::Postgres)
        return;
    ConnectionSettings s;
    s.useAccess = false;
    s.host = qEnvironmentVariable("RINGSUITE_PG_HOST");
    s.port = qEnvironmentVariableIntValue("RINGSUITE_PG_PORT");
    s.user = qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres"));
    s.database = QStringLiteral("postgres");
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
    s.applyTo(admin);
    if (!admin.open())
        die(admin.lastError().text());
    m_scratch = QStringLiteral("ringdesk_%1_%2")
                    .arg(QCoreApplication::applicationName().replace(u'-', u'_'))
                    .arg(QCoreApplication::applicationPid());
    exec(admin, QStringLiteral("CREATE DATABASE ") + m_scratch);
    WriteIniBool("Database", "UseAccess", false);
    WriteIniString("MSSQL", "ServerName", (s.host + u',' + QString::number(s.port)).toStdString());
    WriteIniString("MSSQL", "DatabaseName", m_scratch.toStdString());
    WriteIniString("MSSQL", "UserID", s.user.toStdString());
    WriteIniString("MSSQL", "Password", "");
}

// Only a created scratch database is dropped; WITH (FORCE) ends sessions still connected to it.
// The inner block releases the admin handle before removeDatabase, which Qt expects.
ScratchDatabase::~ScratchDatabase()
{
    if (m_scratch.isEmpty())
        return;
    {
        QSqlDatabase admin = QSqlDatabase::database(kAdmin);
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_scratch +
                              QStringLiteral(" WITH (FORCE)"));
        admin.close();
    }
    QSqlDatabase::removeDatabase(kAdmin);
}

// Subfolders sys, run and app are made below root; run is readable, writable and searchable by the
// owner only. Defaults apply only where the variable is unset. The handler drops debug and info
// output and the two known platform remarks.
void prepareProcess(const QString& root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* sub : {"sys", "run", "app"})
        QDir(root).mkdir(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("RINGSUITE_SYSDIR", (root + QStringLiteral("/sys")).toLocal8Bit());
    qputenv("RINGSUITE_RUNDIR", (root + QStringLiteral("/run")).toLocal8Bit());
    qputenv("RINGSUITE_APPDIR", (root + QStringLiteral("/app")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("RINGSUITE_LANGID"))
        qputenv("RINGSUITE_LANGID", "2052");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.contains(QLatin1String("This plugin does not support")) &&
            !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    });
}

// Yes/no questions get No; every other message gets OK. The low four flag bits pick the button
// set.
void answerQuestionsAtOnce()
{
    SetMessagePresenter([](const QString&, const QString& text, int flags) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK);
    });
}

// Arguments are read in pairs from index 1; unknown flags and a trailing lone argument are
// ignored. A non-numeric value reads as 0 and fails the check. Engine names are not checked here.
bool readBenchOptions(const QStringList& args, BenchOptions& options, const char* program)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contacts"))
            options.contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            options.calls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            options.rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--engines"))
            options.engines = args[i + 1].split(u',');
    }
    if (options.contacts >= 20 && options.calls >= 10 && options.rounds >= 1)
        return true;
    std::fprintf(stderr, "usage: %s [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]\n", program);
    return false;
}

// Any name but "postgres" runs SQLite. Rows are appended in the order the engines are given, and a
// name given twice runs twice.
std::vector<Row> runEngines(const QStringList& engines, const std::function<std::vector<Row>(SqlEngine)>& run)
{
    std::vector<Row> all;
    for (const QString& e : engines) {
        if (e == QLatin1String("postgres") && qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
            std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
            continue;
        }
        const std::vector<Row> rows = run(e == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

}  // namespace benchdata

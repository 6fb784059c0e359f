// SPDX-License-Identifier: GPL-3.0-or-later
// Open and first-page times of the call-log query window and the contact book on a database of
// 100,000 contacts and 1,000,000 calls, on SQLite and PostgreSQL, and the resident memory with both
// windows open. Each time runs from creating the window until it has been shown and painted.
//
//   bench_windows_open [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created (scripts/test.d/postgres.sh starts one).
#include "procstatus.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Any failure while setting up or measuring ends the whole run with status 1.
[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench_windows_open: %s\n", qUtf8Printable(what));
    std::exit(1);
}

// The error text carries at most the first 200 characters of the failing statement.
void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        die(q.lastError().text() + QStringLiteral(" in ") + sql.left(200));
}

// Set-based: one statement per table.
void fill(TdmTele& dm, int contacts, int calls)
{
    const SqlDialect& d = dm.dialect();
    const bool pg = d.engine() == SqlEngine::Postgres;
    // PostgreSQL numbers the rows with generate_series from 0 to n - 1 (n = 100000 gives
    // 0..99999); SQLite reads them from the recursive table s that with() puts in front.
    const auto from = [&](int n) {
        return pg ? QStringLiteral(" FROM generate_series(CAST(0 AS BIGINT), %1) AS s(i)").arg(n - 1)
                  : QStringLiteral(" FROM s");
    };
    // The recursive table counts i from 0 while i < n - 1, giving n rows; PostgreSQL needs no
    // prefix.
    const auto with = [&](int n) {
        return pg ? QString()
                  : QStringLiteral(
                        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                        .arg(n - 1);
    };
    // Call i is stamped i * 20 seconds after the base time, so at the default 1,000,000 calls the
    // log spans 20,000,000 seconds, about 231 days.
    const QString time =
        pg ? QStringLiteral("to_char(timestamp '2023-01-01' + make_interval(secs => i * 20), "
                            "'YYYY-MM-DD HH24:MI:SS')")
           : QStringLiteral("datetime('2023-01-01', '+' || (i * 20) || ' seconds')");
    QSqlDatabase db = dm.database();
    // Both inserts run in one transaction and are committed together.
    db.transaction();
    // Contact i gets a fixed text followed by i as its name, one of 5000 companies (i % 5000) and
    // number '0755' followed by 10000000 + i.
    exec(db, with(contacts) + QStringLiteral("INSERT INTO ") + d.quote("Users") + QStringLiteral(" (") +
                 d.quote("User") + QStringLiteral(", ") + d.quote("Corp") + QStringLiteral(", ") +
                 d.quote("Tele1") + QStringLiteral(", ") + d.quote("CDate") +
                 QStringLiteral(") SELECT '客户' || i, '公司' || (i % 5000), '0755' || (10000000 + i), ") +
                 d.dateParam(QStringLiteral("'2023-01-01 08:00:00'")) + from(contacts));
    // Call i takes the number of contact index (i * 7919) % contacts and a UserID one above that
    // index, except every tenth call (i % 10 = 0), whose UserID is NULL; with contacts = 100000, i
    // = 1 gives number '075510007919' and UserID 7920.
    exec(db, with(calls) + QStringLiteral("INSERT INTO ") + d.quote("Logs") + QStringLiteral(" (") +
                 d.quote("Tele") + QStringLiteral(", ") + d.quote("CTime") + QStringLiteral(", ") +
                 d.quote("UserID") + QStringLiteral(") SELECT '0755' || (10000000 + (i * 7919) % ") +
                 QString::number(contacts) + QStringLiteral("), ") + d.dateParam(time) +
                 QStringLiteral(", CASE WHEN i % 10 = 0 THEN NULL ELSE (i * 7919) % ") +
                 QString::number(contacts) + QStringLiteral(" + 1 END") + from(calls));
    db.commit();
    // Refreshes the planner statistics after the bulk load, before any window queries the tables.
    exec(db, QStringLiteral("ANALYZE"));
}

struct Row {
    QString engine, what;
    int runs;
    double medianMs, maxMs;
};

// Runs op rounds times, sorts the durations and returns the element at rounds / 2 as the median
// and the last as the maximum; with rounds = 20 the median is index 10.
Row measure(const QString& engine, const QString& what, int rounds, const std::function<void()>& op)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        op();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {engine, what, rounds, ms[ms.size() / 2], ms.back()};
}

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds)
{
    const bool pg = engine == SqlEngine::Postgres;
    const QString name = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    // The settings file and the application directory both point into the temporary directory that
    // lives for this call.
    const QString appDir = dir.path() + u'/';
    platform::setAppDirOverride(appDir.toStdString());
    SetIniFileName((appDir + QStringLiteral("ringdesk.ini")).toStdString());
    QString scratch;
    const QString adminName = QStringLiteral("admin");
    if (pg) {
        ConnectionSettings s;
        s.useAccess = false;
        s.host = qEnvironmentVariable("RINGSUITE_PG_HOST");
        s.port = qEnvironmentVariableIntValue("RINGSUITE_PG_PORT");
        s.user = qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres"));
        s.database = QStringLiteral("postgres");
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminName);
        s.applyTo(admin);
        if (!admin.open())
            die(admin.lastError().text());
        // The scratch database name carries the process id, so two runs on the same server do not
        // collide.
        scratch = QStringLiteral("ringdesk_windows_%1").arg(QCoreApplication::applicationPid());
        exec(admin, QStringLiteral("CREATE DATABASE ") + scratch);
        // These settings are written before TdmTele is constructed below; ServerName joins host
        // and port with a comma.
        WriteIniBool("Database", "UseAccess", false);
        WriteIniString("MSSQL", "ServerName", (s.host + u',' + QString::number(s.port)).toStdString());
        WriteIniString("MSSQL", "DatabaseName", scratch.toStdString());
        WriteIniString("MSSQL", "UserID", s.user.toStdString());
        WriteIniString("MSSQL", "Password", "");
    }
    std::vector<Row> rows;
    {
        TdmTele dm;
        if (!dm.connected())
            die(name + QStringLiteral(": the data module did not connect"));
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
        const auto t0 = Clock::now();
        fill(dm, contacts, calls);
        std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), contacts, calls,
                    std::chrono::duration<double>(Clock::now() - t0).count());
        std::fflush(stdout);

        // Shows the window, lets pending events run, then paints it synchronously, so each
        // measured time includes the first paint.
        const auto shown = [](QWidget& w) {
            w.show();
            QApplication::processEvents();
            w.repaint();
        };
        rows.push_back(measure(name, QStringLiteral("query window: open, count, first page"), rounds, [&] {
            TfrmQueryTele w(dm);
            shown(w);
            // A count that differs from the calls inserted ends the run, so a time is recorded
            // only for a full count.
            if (w.result().count() != calls)
                die(QStringLiteral("query window counted %1").arg(w.result().count()));
        }));
        {
            // This window is reused for the next four measurements; n advances every round, so
            // successive rounds filter on different values.
            TfrmQueryTele w(dm);
            shown(w);
            int n = 0;
            rows.push_back(
                measure(name, QStringLiteral("query window: number LIKE a prefix"), rounds, [&] {
                    w.btnClearClick();
                    // With n % 10 = 3 the text is "0755100013%", which matches numbers 10001300 to
                    // 10001399, that is contacts 1300 to 1399.
                    w.box(QStringLiteral("Tele"))->setText(QStringLiteral("075510001%1%").arg(n++ % 10));
                    w.btnQueryClick();
                    w.grid()->repaint();
                }));
            rows.push_back(measure(name, QStringLiteral("query window: one day"), rounds, [&] {
                w.btnClearClick();
                // Picks one of nine days, 1 to 9, cycling with n.
                w.box(QStringLiteral("CTime"))->setText(QStringLiteral("2023-03-0%1").arg(1 + n++ % 9));
                w.btnQueryClick();
                w.grid()->repaint();
            }));
            // Restores the unfiltered result, so the jump below moves within all calls.
            w.btnClearClick();
            w.btnQueryClick();
            rows.push_back(measure(name, QStringLiteral("query window: jump to the last page"), rounds, [&] {
                // Jumps to a row 0 to 6 thousand rows above the last; with 1,000,000 rows and n %
                // 7 = 2 the target is row 997999.
                w.setCurrentRow(w.result().count() - 1 - (n++ % 7) * 1000);
                w.grid()->repaint();
            }));
            // Measured three times whatever --rounds says.
            rows.push_back(measure(name, QStringLiteral("query window: sort by name (title click)"), 3, [&] {
                w.TitleClick(2);
                w.grid()->repaint();
            }));
        }
        rows.push_back(measure(name, QStringLiteral("contact book: open, surnames, first page"), rounds, [&] {
            auto* w = new TfrmUserSetup(dm);
            shown(*w);
            delete w;
        }));
        {
            // Both windows stay open and both grids are scrolled to their last rows before the
            // memory reading.
            TfrmQueryTele q(dm);
            shown(q);
            auto* c = new TfrmUserSetup(dm);
            shown(*c);
            c->grid()->scrollToBottom();
            q.grid()->scrollToBottom();
            QApplication::processEvents();
            // VmRSS is the resident-set line of the process status.
            std::printf("%s: resident memory with both windows open: %.1f MB\n", qPrintable(name),
                        processStatusMiB("VmRSS:"));
            delete c;
        }
    }
    if (pg) {
        {
            QSqlDatabase admin = QSqlDatabase::database(adminName);
            // WITH (FORCE) drops the database even while other sessions are still connected to it.
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + scratch +
                                  QStringLiteral(" WITH (FORCE)"));
            admin.close();
        }
        // Called after the handle above has left scope, as Qt requires no open QSqlDatabase copies
        // when a connection name is removed.
        QSqlDatabase::removeDatabase(adminName);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    for (const char* sub : {"sys", "run", "app"})
        QDir(folders.path()).mkdir(QLatin1String(sub));
    // The run folder is limited to its owner: read, write and enter.
    QFile::setPermissions(folders.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("RINGSUITE_SYSDIR", (folders.path() + QStringLiteral("/sys")).toLocal8Bit());
    qputenv("RINGSUITE_RUNDIR", (folders.path() + QStringLiteral("/run")).toLocal8Bit());
    qputenv("RINGSUITE_APPDIR", (folders.path() + QStringLiteral("/app")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("RINGSUITE_LANGID"))
        qputenv("RINGSUITE_LANGID", "2052");
    // Drops debug and info messages and two known warnings; everything else goes to stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.contains(QLatin1String("This plugin does not support")) &&
            !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    });
    QApplication app(argc, argv);
    // Every message is printed and answered with IDOK, so no dialog stops a measurement.
    SetMessagePresenter([](const QString&, const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return int(IDOK);
    });
    int contacts = 100000, calls = 1000000, rounds = 20;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    const QStringList args = app.arguments();
    // Arguments are read as flag-value pairs; an unknown flag skips its value, and a last flag
    // without a value is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contacts"))
            contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--engines"))
            engines = args[i + 1].split(u',');
    }
    // A value that is not a number reads as 0 and lands here.
    if (contacts < 20 || calls < 10 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_windows_open [--contacts N] [--calls N] [--rounds N] "
                             "[--engines sqlite,postgres]\n");
        return 2;
    }
    std::vector<Row> all;
    for (const QString& e : engines) {
        if (e == QLatin1String("postgres") && qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
            std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
            continue;
        }
        // Any engine name other than "postgres" runs SQLite.
        const auto rows = runEngine(e == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite,
                                    contacts, calls, rounds);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    // The results are printed as a Markdown table.
    std::printf("\nWindows on %d contacts and %d calls\n| engine | what | runs | median (ms) | max (ms) |\n"
                "|---|---|---:|---:|---:|\n",
                contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.1f | %.1f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.maxMs);
    return 0;
}

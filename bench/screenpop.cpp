// Screen-pop latency of ringdesk: a real box session (TTeleComport) reads box records from a pty and
// hands each call to the main window (offscreen), whose HandleIncomingCall logs it, finds the caller
// among the contacts, fills the contact fields and refreshes the call list. Measured from the moment
// the last byte of a record was written to the pty master until HandleIncomingCall has returned,
// on a database of 100,000 contacts and 1,000,000 calls, on SQLite and on PostgreSQL.
//
//   bench_screen_pop [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created (scripts/test.d/postgres.sh starts one).
#include "boxlink/logboxsessionui.h"
#include "boxlink/portsettings.h"
#include "boxlink/clientsessionpolicy.h"
#include "boxlink/telecomport.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/langid.h"
#include "platform/paths.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/core/stateportsettingsstore.h"
#include "simencoder.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench_screen_pop: %s\n", qUtf8Printable(what));
    std::exit(1);
}

// The telephone columns as the bench fills them, digits only as a box reports them: Tele1 a
// landline, Tele2 a mobile, the others on every third contact.
const char* const kPrefixes[] = {"0755", "139", "010", "020", "07558", "400"};

QString contactTele(int i, int k)
{
    return QString::fromLatin1(kPrefixes[k - 1]) + QString::number(10000000 + i * 7 + k).right(8);
}

QString unknownNumber(int i)
{
    return QStringLiteral("0571") + QString::number(30000000 + i);
}

// The same rows in SQL, set-based: one statement per table.
QString teleSql(SqlEngine e, int k, const QString& i)
{
    const QString digits = QStringLiteral("CAST(10000000 + %1 * 7 + %2 AS TEXT)").arg(i).arg(k);
    const QString number = QStringLiteral("'%1' || %2")
                               .arg(QLatin1String(kPrefixes[k - 1]),
                                    e == SqlEngine::Postgres ? QStringLiteral("right(%1, 8)").arg(digits)
                                                             : QStringLiteral("substr(%1, -8)").arg(digits));
    if (k <= 2)
        return number;
    return QStringLiteral("CASE WHEN (%1 + %2) % 3 = 0 THEN %3 END").arg(i).arg(k).arg(number);
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        die(q.lastError().text() + QStringLiteral(" in ") + sql.left(200));
}

void fill(TdmTele& dm, int contacts, int calls)
{
    QSqlDatabase db = dm.database();
    const SqlDialect& d = dm.dialect();
    const SqlEngine e = d.engine();
    const bool pg = e == SqlEngine::Postgres;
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
    const QString timeAt =
        pg ? QStringLiteral("to_char(timestamp '2023-01-01' + make_interval(secs => i * 20), "
                            "'YYYY-MM-DD HH24:MI:SS')")
           : QStringLiteral("datetime('2023-01-01', '+' || (i * 20) || ' seconds')");
    if (!db.transaction())
        die(db.lastError().text());
    QStringList teles;
    for (int k = 1; k <= 6; ++k)
        teles << teleSql(e, k, QStringLiteral("i"));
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
    exec(db,
         sqliteSeries(calls) +
             QStringLiteral("INSERT INTO Logs (Tele, CTime, Done, UserID) SELECT CASE WHEN i % 10 = 0 THEN "
                            "'0%1' || (20000000 + i) WHEN i % 2 = 0 THEN %2 ELSE %3 END, ")
                 .arg(QString(), teleSql(e, 1, contact), teleSql(e, 2, contact)) +
             d.dateParam(timeAt) + QStringLiteral(", (i % 5 < 2), CASE WHEN i % 10 = 0 THEN NULL ELSE ") +
             contact + QStringLiteral(" + 1 END FROM ") + series(QString::number(calls)));
    if (!db.commit())
        die(db.lastError().text());
    if (!pg)
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO [UsersTele] ([UsersTele]) VALUES ('optimize')"));
    // A database of this size has settled: the bulk load's dead tuples and visibility map are the
    // server's background work, not the screen pop's.
    exec(db, pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

// Where the session's notices go: the window, with the moment its handling returned.
class TimedOwner : public boxlink::BoxSessionOwner {
public:
    explicit TimedOwner(TfrmVeskMain& window) : m_window(window) {}
    void boxNotice(int code) override
    {
        m_window.WindowMessage(code);
        if (code == boxlink::kNoticeCall) {
            done = Clock::now();
            ++calls;
        }
    }
    Clock::time_point done;
    int calls = 0;

private:
    TfrmVeskMain& m_window;
};

struct Pty {
    int master = -1;
    QString slavePath;
};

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

void drain(int fd)
{
    char buf[256];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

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

struct Row {
    QString engine, what;
    int runs;
    double medianMs, p99Ms;
};

Row summary(const QString& engine, const QString& what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min<size_t>(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))];
    };
    return {engine, what, int(ms.size()), at(0.5), at(0.99)};
}

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds)
{
    const bool pg = engine == SqlEngine::Postgres;
    const QString name = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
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
        scratch = QStringLiteral("ringdesk_screenpop_%1").arg(QCoreApplication::applicationPid());
        exec(admin, QStringLiteral("CREATE DATABASE ") + scratch);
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
            die(QStringLiteral("%1: the data module did not connect").arg(name));
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);  // a scratch file
        const auto t0 = Clock::now();
        fill(dm, contacts, calls);
        std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), contacts, calls,
                    std::chrono::duration<double>(Clock::now() - t0).count());
        std::fflush(stdout);

        const Pty pty = openPty();
        StatePortSettingsStore store(dm);
        store.writeValue(QStringLiteral("PortName"), pty.slavePath);

        TfrmVeskMain window(dm, false);
        window.countdownBox = [](const QString&, const QString&, int, int result) { return result; };
        window.isActiveForm = [] { return true; };
        window.show();
        TimedOwner owner(window);
        boxlink::LogBoxSessionUi ui(
            [](const QString& line) { std::fprintf(stderr, "box: %s\n", qUtf8Printable(line)); });
        boxlink::ClientSessionPolicy policy;
        boxlink::TeleComportParts parts;
        parts.policy = &policy;
        parts.settingsStore = &store;
        parts.settingNames = boxlink::portSettingNames(platform::systemLanguageId());
        parts.ui = &ui;
        parts.owner = &owner;
        boxlink::TTeleComport box(std::move(parts));
        window.setBoxSession(&box);
        if (!box.Open())
            die(QStringLiteral("the box session did not open %1").arg(pty.slavePath));
        QApplication::processEvents();

        // One ring: the record written, then events until the window has handled it.
        const auto ring = [&](const QString& number) {
            drain(pty.master);
            const boxsim::Bytes record = boxsim::singleDataRecord("06150930", number.toStdString(), false);
            const int before = owner.calls;
            writeAll(pty.master, record);
            const auto written = Clock::now();
            QDeadlineTimer deadline(10000);
            while (owner.calls == before) {
                if (deadline.hasExpired())
                    die(QStringLiteral("%1: no call for %2").arg(name, number));
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            return std::chrono::duration<double, std::milli>(owner.done - written).count();
        };
        const auto check = [&](const QString& number, const QString& expectedName) {
            if (window.ui->DBEdit1->text() != expectedName || window.ui->DBEdit9->text().isEmpty() ||
                window.records().currentCallId.isEmpty() || window.listCount() == 0)
                die(QStringLiteral("%1: the call of %2 was not shown (name \"%3\")")
                        .arg(name, number, window.ui->DBEdit1->text()));
        };
        for (int w = 0; w < 10; ++w)  // warm-up: statements prepared, pages cached
            ring(contactTele((w * 104729 + 5) % contacts, 1));

        std::vector<double> known, unknown;
        for (int r = 0; r < rounds; ++r) {
            const int c = (r * 7919 + 13) % contacts;
            const QString number = contactTele(c, 1 + r % 2);
            known.push_back(ring(number));
            check(number, QStringLiteral("客户%1").arg(c));
        }
        for (int r = 0; r < rounds; ++r) {
            const QString number = unknownNumber(r);
            unknown.push_back(ring(number));
            check(number, QString());
        }
        rows.push_back(summary(name, QStringLiteral("known caller"), known));
        rows.push_back(summary(name, QStringLiteral("unknown caller"), unknown));

        // Where a known caller's time goes: the steps of HandleIncomingCall one by one.
        std::vector<double> logging, showing, listing;
        const auto timed = [](std::vector<double>& into, const std::function<void()>& step) {
            const auto t0 = Clock::now();
            step();
            into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        };
        for (int r = 0; r < rounds; ++r) {
            const QString number = contactTele((r * 7919 + 31) % contacts, 1 + r % 2);
            const QDateTime at = QDateTime::currentDateTime();
            timed(logging, [&] { dm.LogCall(number, at); });
            timed(showing, [&] {
                window.records().currentCallId.clear();
                window.ShowCall(number, at);
            });
            timed(listing, [&] { window.refreshCallList(); });
        }
        rows.push_back(summary(name, QStringLiteral("  step: LogCall"), logging));
        rows.push_back(summary(name, QStringLiteral("  step: ShowCall (caller look-up, fields)"), showing));
        rows.push_back(summary(name, QStringLiteral("  step: call list refresh"), listing));
        box.Close();
        window.setBoxSession(nullptr);
        ::close(pty.master);
    }
    if (pg) {
        {
            QSqlDatabase admin = QSqlDatabase::database(adminName);
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + scratch +
                                  QStringLiteral(" WITH (FORCE)"));
            admin.close();
        }
        QSqlDatabase::removeDatabase(adminName);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    for (const char* sub : {"sys", "run", "app"})
        QDir(folders.path()).mkdir(QLatin1String(sub));
    QFile::setPermissions(folders.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("RINGSUITE_SYSDIR", (folders.path() + QStringLiteral("/sys")).toLocal8Bit());
    qputenv("RINGSUITE_RUNDIR", (folders.path() + QStringLiteral("/run")).toLocal8Bit());
    qputenv("RINGSUITE_APPDIR", (folders.path() + QStringLiteral("/app")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("RINGSUITE_LANGID"))
        qputenv("RINGSUITE_LANGID", "2052");
    // The offscreen platform remarks on every raise and size hint; the figures are what counts.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.contains(QLatin1String("This plugin does not support")) &&
            !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    });
    QApplication app(argc, argv);
    // Questions the window or the data module might ask are answered at once.
    SetMessagePresenter([](const QString&, const QString& text, int flags) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return (flags & 0x0F) == MB_YESNO ? int(IDNO) : int(IDOK);
    });

    int contacts = 100000, calls = 1000000, rounds = 200;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    const QStringList args = app.arguments();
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
    if (contacts < 20 || calls < 10 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_screen_pop [--contacts N] [--calls N] [--rounds N] "
                             "[--engines sqlite,postgres]\n");
        return 2;
    }
    std::vector<Row> all;
    for (const QString& e : engines) {
        if (e == QLatin1String("postgres") && qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
            std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
            continue;
        }
        const auto rows = runEngine(e == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite,
                                    contacts, calls, rounds);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    std::printf(
        "\nScreen pop, last byte on the pty until HandleIncomingCall returned (%d contacts, %d calls)\n"
        "| engine | caller | calls | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n",
        contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

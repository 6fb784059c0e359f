// SPDX-License-Identifier: GPL-3.0-or-later
// Network screen pop: boxsim's record bytes on a pty read by a real `ringwatch --headless`, which
// announces each call over TCP to ringdesk desks in network mode (offscreen, in this process).
// Measured from the moment the last byte of a record was written to the pty master until the first
// desk's main window has handled the call (HandleIncomingCall returned), on a database of 100,000
// contacts and 1,000,000 calls. With several desks on one database it also counts the rows stored
// per call.
//
//   bench_network_screen_pop [--contacts N] [--calls N] [--rounds N] [--desks N]
//                            [--engines sqlite,postgres]
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created (scripts/test.d/postgres.sh starts one).
#include "common/tranlang.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/networkdesklink.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "screenpopdata.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace benchdata;

namespace {

// The year is left out, so the row count below matches the current year's June 15 at 09:30:00.
const char* const kRingTime = "06150930";  // June 15, 09:30: no filled call has this time

struct Desk {
    std::unique_ptr<TdmTele> dm;
    std::unique_ptr<NetworkDeskLink> client;
    std::unique_ptr<TfrmVeskMain> window;
    // Raised by the link's notify callback each time this desk has handled a call; ring waits for
    // it to change.
    int handled = 0;
    // Time at which linkCall last returned for this desk.
    Clock::time_point done;
};

void startDesk(Desk& desk, int port, QProcess& service)
{
    desk.dm = std::make_unique<TdmTele>();
    if (!desk.dm->connected())
        die(QStringLiteral("a desk's data module did not connect"));
    desk.client = std::make_unique<NetworkDeskLink>(*desk.dm);
    desk.window = std::make_unique<TfrmVeskMain>(*desk.dm);
    desk.window->setLink(desk.client.get());
    TfrmVeskMain& w = *desk.window;
    // These replace the interactive hooks: countdownBox returns its preset result at once, the
    // form always counts as active and sounds are not played, so nothing waits for a user.
    w.countdownBox = [](const QString&, const QString&, int, int result) { return result; };
    w.isActiveForm = [] { return true; };
    w.playSound = [](const QString&) {};
    w.show();
    desk.client->attach(w);
    TTeleSocket& link = desk.client->link();
    // The callback holds a reference to the Desk, so the vector holding the desks must not grow
    // after startDesk. The time is taken after linkCall returns, so a sample includes the window's
    // handling.
    link.SetNotifyWindow([&desk](const DeskCall& call, bool last) {
        desk.window->linkCall(call, last);
        desk.done = Clock::now();
        ++desk.handled;
    });
    link.SetServerAddress(QStringLiteral("127.0.0.1"));
    link.SetServerPort(port);
    // Connecting goes through the window's own action. Events are then pumped for up to 10 s until
    // the link is active, and the error includes the service's output.
    w.runAction(w.ui->ASocketConn);
    QDeadlineTimer deadline(10000);
    while (!link.active()) {
        if (deadline.hasExpired())
            die(QStringLiteral("a desk did not connect to the service: ") +
                QString::fromLocal8Bit(service.readAll()));
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

int freePort()
{
    // Listening on port 0 gives a free port; the probe server closes when it goes out of scope.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds, int deskCount)
{
    const QString name =
        engine == SqlEngine::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    const ScratchDatabase database(engine, dir.path() + u'/');
    {
        // The fill uses its own data module in an inner scope, so it is destroyed before the
        // service and the desks start.
        TdmTele dm;
        if (!dm.connected())
            die(QStringLiteral("%1: the data module did not connect").arg(name));
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);  // a scratch file
        const auto t0 = Clock::now();
        fill(dm, contacts, calls);
        std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), contacts, calls,
                    std::chrono::duration<double>(Clock::now() - t0).count());
        std::fflush(stdout);
    }

    // The service on the pty's slave end.
    const Pty pty = openPty();
    const int port = freePort();
    // The file goes to the directory named by RINGSUITE_SYSDIR, which the service inherits through
    // the copied system environment.
    QFile ini(qEnvironmentVariable("RINGSUITE_SYSDIR") + QStringLiteral("/ZozoVovoro.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die(QStringLiteral("cannot write the service's settings"));
    ini.write(QStringLiteral("[System]\nOpenComportAuto=1\nUseSocket=1\nSendNoAuto=1\nSocketPort=%1\n"
                             "[Comport]\nPortName=%2\n")
                  .arg(port)
                  .arg(pty.slavePath)
                  .toUtf8());
    ini.close();
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed only from the child's environment.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("RINGSUITE_LANGID"), QStringLiteral("1033"));  // its port section is "Comport"
    service.setProcessEnvironment(env);
    service.start(QStringLiteral(RINGWATCH_PROGRAM), {QStringLiteral("--headless")});
    QByteArray serviceOut;
    QDeadlineTimer started(10000);
    // Reads stdout until "Start: " appears. The run fails after 10 s, or when a 100 ms wait brings
    // nothing and the process is no longer running.
    while (!serviceOut.contains("Start: ")) {
        if (started.hasExpired() || (!service.waitForReadyRead(100) && service.state() != QProcess::Running))
            die(QStringLiteral("ringwatch did not start"));
        serviceOut += service.readAllStandardOutput();
    }

    // It listens once its box is open and asked for stored calls.
    QDeadlineTimer listening(20000);
    // Each probe allows 500 ms to connect and then pauses 50 ms; the service gets 20 s in all to
    // listen.
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(500))
            break;
        if (listening.hasExpired())
            die(QStringLiteral("ringwatch does not listen"));
        QThread::msleep(50);
    }
    std::vector<Desk> desks(static_cast<size_t>(deskCount));
    for (Desk& d : desks)
        startDesk(d, port, service);

    // Drops earlier acknowledgements, notes each desk's count, writes the record and waits until
    // every desk's count has moved. Only desk 0's time is returned: done minus the write time, in
    // ms.
    const auto ring = [&](const QString& number) {
        drain(pty.master);
        const boxsim::Bytes record = boxsim::singleDataRecord(kRingTime, number.toStdString(), false);
        std::vector<int> before;
        for (const Desk& d : desks)
            before.push_back(d.handled);
        writeAll(pty.master, record);
        const auto written = Clock::now();
        QDeadlineTimer deadline(10000);
        // Every desk handles the call before the next ring.
        for (size_t i = 0; i < desks.size(); ++i) {
            while (desks[i].handled == before[i]) {
                if (deadline.hasExpired())
                    die(QStringLiteral("%1: no call for %2; the service said: %3")
                            .arg(name, number, QString::fromLocal8Bit(serviceOut + service.readAll())));
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        return std::chrono::duration<double, std::milli>(desks[0].done - written).count();
    };
    // Ten warm-up calls, numbers 900000 to 900009, are rung but kept out of the results.
    for (int w = 0; w < 10; ++w)  // warm-up
        ring(unknownNumber(900000 + w));
    std::vector<double> known, unknown;
    for (int r = 0; r < rounds; ++r) {
        // Example: round 0 rings contact 13 and round 1 rings contact 7932, both modulo the
        // contact count; the second argument alternates between 1 and 2.
        const int c = (r * 7919 + 13) % contacts;
        known.push_back(ring(contactTele(c, 1 + r % 2)));
        // Checks that the first desk shows the contact's name, so a known caller counts only if it
        // was actually looked up.
        if (desks[0].window->ui->DBEdit1->text() != QStringLiteral("客户%1").arg(c))
            die(QStringLiteral("%1: the caller of round %2 was not shown").arg(name).arg(r));
    }
    for (int r = 0; r < rounds; ++r)
        unknown.push_back(ring(unknownNumber(r)));

    // Rows stored per call: every ring has the record's time, which no filled call has.
    RecordSet& q = desks[0].dm->aqyTem();
    // The shared temporary record set is closed and its bindings cleared before new SQL is set.
    q.close();
    q.clearBindings();
    const SqlDialect& d = desks[0].dm->dialect();
    // Quoting and the date parameter come from the engine's dialect, so one statement serves
    // SQLite and PostgreSQL.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + d.quote(QStringLiteral("Logs")) +
             QStringLiteral(" WHERE ") + d.quote(QStringLiteral("CTime")) + QStringLiteral(" = ") +
             d.dateParam(QStringLiteral(":t")));
    q.bindValue(QStringLiteral(":t"), QStringLiteral("%1-06-15 09:30:00").arg(QDate::currentDate().year()));
    // -1 marks a query that failed to open.
    const int stored = q.open() ? q.fieldByName(QStringLiteral("n")).toInt() : -1;
    q.close();
    // Warm-up calls plus known and unknown rounds: 100 rounds give 10 + 200 = 210.
    const int rung = 10 + 2 * rounds;
    std::printf("%s: %d desk(s), %d calls rung, %d rows stored (%.2f per call)\n", qPrintable(name),
                deskCount, rung, stored, double(stored) / rung);

    // The desks are destroyed before the service is terminated.
    desks.clear();
    service.terminate();
    service.waitForFinished(5000);
    ::close(pty.master);
    // Example: 1 desk gives " (1 desk)", 3 give " (3 desks)".
    const QString label = QStringLiteral(" (%1 desk%2)").arg(deskCount).arg(deskCount > 1 ? "s" : "");
    return {summary(name, QStringLiteral("known caller") + label, known),
            summary(name, QStringLiteral("unknown caller") + label, unknown)};
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QApplication app(argc, argv);
    answerQuestionsAtOnce();

    int contacts = 100000, calls = 1000000, rounds = 100, deskCount = 1;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    const QStringList args = app.arguments();
    // Arguments are read in pairs; an unknown option and its value are skipped.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contacts"))
            contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--desks"))
            deskCount = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--engines"))
            engines = args[i + 1].split(u',');
    }
    // A missing or non-numeric value turns into 0 through toInt and gets the usage message here.
    if (contacts < 20 || calls < 10 || rounds < 1 || deskCount < 1) {
        std::fprintf(stderr, "usage: bench_network_screen_pop [--contacts N] [--calls N] [--rounds N] "
                             "[--desks N] [--engines sqlite,postgres]\n");
        return 2;
    }
    std::vector<Row> all;
    for (const QString& e : engines) {
        // PostgreSQL runs only when a server host is named; SQLite always runs when listed.
        if (e == QLatin1String("postgres") && qEnvironmentVariable("RINGSUITE_PG_HOST").isEmpty()) {
            std::printf("PostgreSQL: skipped (RINGSUITE_PG_HOST not set)\n");
            continue;
        }
        const auto rows = runEngine(e == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite,
                                    contacts, calls, rounds, deskCount);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    // Prints a Markdown table: one row per engine and caller kind, in ms.
    std::printf("\nNetwork screen pop, last byte on the pty until the first desk handled the call "
                "(%d contacts, %d calls)\n| engine | caller | calls | median (ms) | p99 (ms) |\n"
                "|---|---|---:|---:|---:|\n",
                contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

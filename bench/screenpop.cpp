// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "procstatus.h"
#include "screenpopdata.h"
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
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace benchdata;

namespace {

// Where the session's notices go: the window, with the moment its handling returned.
class TimedOwner : public boxlink::BoxSessionOwner {
public:
    explicit TimedOwner(TfrmVeskMain& window) : m_window(window) {}
    void boxCall(const boxlink::BoxCall& call) override
    {
        m_window.linkCall(DeskCall{call.number, call.time, call.name, call.keyedDigits}, true);
        done = Clock::now();
        ++calls;
    }
    void boxPortState(const QString& line) override { m_window.linkLine(line); }
    void boxUsbChanged() override { m_window.linkChanged(); }
    Clock::time_point done;
    int calls = 0;

private:
    TfrmVeskMain& m_window;
};

std::vector<Row> runEngine(SqlEngine engine, int contacts, int calls, int rounds)
{
    const bool pg = engine == SqlEngine::Postgres;
    const QString name = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    const ScratchDatabase database(engine, appDir);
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

        TfrmVeskMain window(dm);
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
        // Whole process with the window shown; the fill ran in this process too, so an upper bound.
        std::printf("%s: resident memory with the main window shown after %d calls: %.1f MiB\n",
                    qPrintable(name), 2 * rounds + 10, processStatusMiB("VmRSS:"));
        std::fflush(stdout);
        rows.push_back(summary(name, QStringLiteral("known caller"), known));
        rows.push_back(summary(name, QStringLiteral("unknown caller"), unknown));
        box.Close();
        ::close(pty.master);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QApplication app(argc, argv);
    answerQuestionsAtOnce();

    BenchOptions options;
    options.rounds = 200;
    if (!readBenchOptions(app.arguments(), options, "bench_screen_pop"))
        return 2;
    const int contacts = options.contacts, calls = options.calls, rounds = options.rounds;
    const std::vector<Row> all =
        runEngines(options.engines, [&](SqlEngine engine) { return runEngine(engine, contacts, calls, rounds); });
    std::printf(
        "\nScreen pop, last byte on the pty until HandleIncomingCall returned (%d contacts, %d calls)\n"
        "| engine | caller | calls | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n",
        contacts, calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

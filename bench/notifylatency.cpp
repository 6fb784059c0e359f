// SPDX-License-Identifier: GPL-3.0-or-later
// Notification latency of ringdesk: a call is logged as the main window logs it, the notifications
// feature's hook runs, and the test notification server on a private session bus records when its
// Notify arrives. Measured from the end of the log write (and from before it) to that arrival, on
// SQLite with a filled database.
//
//   bench_notify_latency [--contacts N] [--calls N] [--rounds N]
#include "notificationbus.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/notifications/ui/notificationsfeature.h"
#include "screenpopdata.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

using namespace benchdata;

int main(int argc, char** argv)
{
    // The folder is made before the QApplication, and its path goes to prepareProcess.
    // QTemporaryDir removes the folder when main returns.
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QApplication app(argc, argv);
    answerQuestionsAtOnce();

    int contacts = 100000, calls = 1000000, rounds = 200;
    const QStringList args = app.arguments();
    // Arguments are read in flag-and-value pairs from index 1. An unknown flag is skipped together
    // with its value. A value that is not a number reads as 0, so "--rounds x" gives rounds 0,
    // which the check below rejects.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--contacts"))
            contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--calls"))
            calls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    // The run needs at least 20 contacts, 10 calls and one round. Any other input prints the usage
    // line and exits with status 2.
    if (contacts < 20 || calls < 10 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_notify_latency [--contacts N] [--calls N] [--rounds N]\n");
        return 2;
    }

    PrivateSessionBus bus;
    if (!bus.ok())
        die(QStringLiteral("dbus-daemon did not start"));
    // The notification server listens on the private bus's address and is given the strings "body"
    // and "actions". The run stops unless it registered.
    NotificationServerRunner server(bus.address(), {QStringLiteral("body"), QStringLiteral("actions")});
    if (!server.ok())
        die(QStringLiteral("the notification server did not register"));

    QTemporaryDir dir;
    const ScratchDatabase database(SqlEngine::Sqlite, dir.path() + u'/');
    // Both vectors live outside the block so the timings outlive the data module, the hooks and
    // the widgets destroyed at its end.
    std::vector<double> afterWrite, withWrite;
    {
        TdmTele dm;
        if (!dm.connected())
            die(QStringLiteral("the data module did not connect"));
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
        fill(dm, contacts, calls);

        VeskMainHooks hooks;
        CallQueryHooks queryHooks;
        ContactBookHooks bookHooks;
        // NotificationsFeature is a temporary. Its install step gets the three hook sets and the
        // data module, and the hooks run below through the hooks object.
        DeskFeatureContext context{hooks, queryHooks, bookHooks, dm, {}};
        NotificationsFeature().install(context);
        QWidget owner;
        // The tray icon is a child of owner, so it is deleted with it.
        auto* tray = new QSystemTrayIcon(&owner);
        tray->setObjectName(QStringLiteral("TrayIcon"));

        QDateTime time = QDateTime::currentDateTime();
        // There are 2 × rounds calls, alternating known and unknown callers. An even i uses the
        // first number of contact i × 37 mod contacts; for example, i = 2 with 100,000 contacts
        // gives contact 74. An odd i uses unknownNumber(i).
        for (int i = 0; i < 2 * rounds; ++i) {
            const QString number = i % 2 == 0 ? contactTele(i * 37 % contacts, 1) : unknownNumber(i);
            // Each call is one second after the one before, so no two calls share a time.
            time = time.addSecs(1);
            const auto start = Clock::now();
            const QString stored = dm.LogCall(number, time);
            const auto written = Clock::now();
            // The received list is read straight after callLogged returns. Call i passes only if
            // the server holds exactly i + 1 notifications by then.
            hooks.callLogged(&owner, number, time, stored);
            const auto received = server.server().received();
            if (received.size() != size_t(i + 1))
                die(QStringLiteral("no Notify for call %1").arg(i));
            const auto arrived = received.back().arrived;
            // afterWrite leaves out LogCall's own time. withWrite starts before the write, so it
            // includes it.
            afterWrite.push_back(std::chrono::duration<double, std::milli>(arrived - written).count());
            withWrite.push_back(std::chrono::duration<double, std::milli>(arrived - start).count());
        }
    }
    const Row a = summary(QStringLiteral("SQLite"), QStringLiteral("log written → Notify arrived"), afterWrite);
    const Row b = summary(QStringLiteral("SQLite"), QStringLiteral("before the log write → Notify arrived"), withWrite);
    std::printf("\nDesktop notification latency (%d contacts, %d calls)\n"
                "| engine | measured | calls | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n",
                contacts, calls);
    for (const Row& r : {a, b})
        std::printf("| %s | %s | %d | %.2f | %.2f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs, r.medianMs,
                    r.p99Ms);
    return 0;
}

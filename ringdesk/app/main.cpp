// SPDX-License-Identifier: GPL-3.0-or-later
// ringdesk: the caller-ID desk.
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringdesk/app/autostart.h"
#include "ringdesk/app/deskprogram.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/ringdeskoptions.h"
#include "ringdesk/app/terminationsignals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program itself.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const RingdeskOptions options = parseRingdeskOptions(arguments);
    if (!options.error.isEmpty()) {
        // A usage error prints the message and the help text to stderr and exits with kUsageExit
        // (2), before any window exists.
        std::fprintf(stderr, "ringdesk: %s\n%s", qPrintable(options.error), qPrintable(ringdeskHelpText()));
        return RingdeskOptions::kUsageExit;
    }
    // Help is checked before version, and version before autostart, so "--help --version" prints
    // only the help.
    if (options.help) {
        std::fputs(ringdeskHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("ringdesk " RINGSUITE_VERSION "\nLicense " RINGSUITE_LICENSE);
        return 0;
    }
    // Autostart only writes or removes the log-in entry, then exits: 0 on success, 1 with the
    // error text on failure.
    if (!options.autostart.isEmpty()) {
        QString error;
        const bool on = options.autostart == QLatin1String("on");
        if (!setAutostart(on, QString::fromStdString(platform::executablePath()), error)) {
            std::fprintf(stderr, "ringdesk: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("ringdesk: %s %s\n", on ? "starts at log-in:" : "no longer starts at log-in; removed",
                    qPrintable(autostartEntryPath()));
        return 0;
    }
    // The folder override is set before DeskProgram is built and before anything later in main
    // runs.
    if (!options.appDir.isEmpty())
        platform::setAppDirOverride(options.appDir.toStdString());

    DeskProgram program;
    // When another instance already holds the claim, this start ends with 0 and never builds a
    // QApplication.
    if (!program.claimInstance())
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ringdesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("来电管理"));
    // Closing the last window does not end the event loop, so the program ends only through its
    // own exit path.
    QApplication::setQuitOnLastWindowClosed(false);
    TranInit(app.arguments());
    program.start();
    // The end of the session takes the way of the exit command: typed feedback is kept, the
    // closing steps run.
    TerminationSignals endOfSession([&program] { program.window().ExitProgram(); });
    program.window().show();
    const int result = app.exec();
    // stop runs after the event loop returns, while endOfSession still holds the signal handlers;
    // they are reset only when main returns.
    program.stop();
    return result;
}

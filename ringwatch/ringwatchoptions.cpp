// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ringwatchoptions.h"

#include "common/appdiroption.h"
#include "netproto/tcpport.h"

RingwatchOptions parseRingwatchOptions(const QStringList& arguments)
{
    RingwatchOptions o;
    // "-test" counts only in first place and in any case: "-TEST x" sets it, "x -test" does not.
    o.test =
        !arguments.isEmpty() && arguments.first().compare(QLatin1String("-test"), Qt::CaseInsensitive) == 0;
    // Every argument is scanned, the first included; single-dash words other than -h fall through
    // all branches, so "-test" and "-tran" pass without error.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--state-dialog")) {
            o.stateDialog = true;
        } else if (a == QLatin1String("--headless")) {
            o.headless = true;
        } else if (takeAppDirOption(arguments, i, o.appDir, o.error)) {
            if (!o.error.isEmpty())
                return o;
        } else if (a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        }
    }
    // Checked after the loop, so the order of the two options does not matter; help and version
    // stay set beside the error.
    if (o.stateDialog && o.headless) {
        o.error = QStringLiteral("--state-dialog needs a display; it cannot go with --headless");
    }
    return o;
}

QString ringwatchHelpText()
{
    // %1 is filled with netproto::kDefaultPort.
    return QStringLiteral(
        "Usage: ringwatch [-test] [options]\n"
        "The listening service: owns the caller-ID box, queues its calls in the shared call area\n"
        "and announces them to TCP clients (port %1 unless \"SocketPort\" says otherwise).\n"
        "\n"
        "Options:\n"
        "  -test            (first argument only) show the test-call action\n"
        "  -tran            (first argument only) translation editing mode\n"
        "  --headless       run without windows, log lines on standard output\n"
        "                   (also chosen when no display is available); SIGTERM or\n"
        "                   SIGINT closes the box, stops listening and exits 0\n"
        "  --state-dialog   show only the service settings dialog; exit status 1 after a save,\n"
        "                   2 after cancel or close\n"
        "  --appdir DIR     the program folder (language files)\n"
        "  -h, --help       show this text\n"
        "  --version        show the version\n"
        "\n"
        "Settings: ZozoVovoro.ini in $RINGSUITE_SYSDIR, else ~/.config/ringsuite.\n"
        "A second start while the service runs ends at once with exit status 0.\n")
        .arg(netproto::kDefaultPort);
}

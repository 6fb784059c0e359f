// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/ringdeskoptions.h"

#include "common/appdiroption.h"

// Reads left to right and returns at the first error, so later arguments are never looked at.
// Arguments without "--", such as -tran, are passed over without a word, except -h.
RingdeskOptions parseRingdeskOptions(const QStringList& arguments)
{
    RingdeskOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--autostart")) {
            // --autostart takes the next argument as its value. A missing value or any word other
            // than "on" or "off", for example "--autostart yes", is a usage error.
            const QString value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
            if (value != QLatin1String("on") && value != QLatin1String("off")) {
                o.error = QStringLiteral("--autostart needs on or off");
                return o;
            }
            o.autostart = value;
        } else if (takeAppDirOption(arguments, i, o.appDir, o.error)) {
            if (!o.error.isEmpty())
                return o;
        } else if (a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        }
    }
    return o;
}

// This is the same text that main prints for --help and after a usage error.
QString ringdeskHelpText()
{
    return QStringLiteral(
        "Usage: ringdesk [-tran] [options]\n"
        "The caller-ID desk: shows the caller's record the moment the telephone rings, keeps the\n"
        "contacts and the call log (SQLite by default, or a PostgreSQL server), and dials back.\n"
        "\n"
        "Options:\n"
        "  -tran            (first argument only) translation editing mode\n"
        "  --appdir DIR     the program folder: settings file ringdesk.ini, database Tele.db,\n"
        "                   language files, notify.wav, report templates\n"
        "  --autostart on|off\n"
        "                   start ringdesk (or no longer) when you log in to the desktop, then exit\n"
        "  -h, --help       show this text\n"
        "  --version        show the version\n"
        "\n"
        "Calls come from a caller-ID box of its own ([System] UseSocket=0, the default; the port is\n"
        "set in the program) or from the ringwatch service over TCP ([System] UseSocket=1).\n"
        "A second start brings the running window forward and exits.\n");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// ringwatch: the listening service. Runs without windows itself; with a display it hands over to the
// window program (execWindowProgram).
#include "boxlink/logboxsessionui.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringwatch/quitsignals.h"
#include "ringwatch/ringwatchoptions.h"
#include "ringwatch/ringwatchservice.h"
#include "ringwatch/servicesettings.h"
#include "ringwatch/stdoutlog.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i) {
        list << QString::fromLocal8Bit(argv[i]);
    }
    return list;
}

bool displayAvailable()
{
    return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int runHeadless(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ringwatch"));
    RingwatchService service;
    if (!service.claimInstance()) {
        return 0;  // one service per user; the second start ends silently
    }
    // Clients that go away mid-send must not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    StdoutLog log;
    boxlink::LogBoxSessionUi ui([&log](const QString& line) { log.addLine(line); });
    QuitSignals quit;
    QObject::connect(&quit, &QuitSignals::quitRequested, &app, [&log](int number) {
        log.addLine(QStringLiteral("Stop: signal %1").arg(number));
        QCoreApplication::quit();
    });
    RingwatchService::Hooks hooks;
    hooks.log = &log;
    hooks.ui = &ui;
    if (service.start(hooks) != RingwatchService::StartResult::Started) {
        return 1;
    }
    const int status = app.exec();
    service.shutdown();
    log.addLine(QStringLiteral("Stopped"));
    return status;
}

// The tray program and the settings dialog are a program of their own (windowmain.cpp), started in
// this process's place: ringwatch/window/ringwatch in the build, libexec/ringsuite/ringwatch when
// installed. False when it is not there or cannot be started.
bool execWindowProgram(char** argv)
{
    const std::string exe = platform::executablePath();
    const std::string dir = exe.substr(0, exe.find_last_of('/'));
    // The program folder and the shipped files stay where this program found them.
    if (!std::getenv("RINGSUITE_APPDIR"))
        ::setenv("RINGSUITE_APPDIR", platform::appDir().c_str(), 1);
    for (const std::string& path : {dir + "/window/ringwatch", dir + "/../libexec/ringsuite/ringwatch"}) {
        if (::access(path.c_str(), X_OK) == 0) {
            ::execv(path.c_str(), argv);
            std::fprintf(stderr, "ringwatch: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
    }
    std::fprintf(stderr, "ringwatch: the window program is not installed\n");
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt's plain event loop instead of GLib's: GLib keeps socket watches in a list and scans it when
    // one is switched off, which with a thousand clients costs more than the announcement itself.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    const QStringList arguments = argumentsOf(argc, argv);
    const RingwatchOptions options = parseRingwatchOptions(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "ringwatch: %s\n%s", qPrintable(options.error), qPrintable(ringwatchHelpText()));
        return RingwatchOptions::kUsageExit;
    }
    if (options.help) {
        std::fputs(ringwatchHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("ringwatch " RINGSUITE_VERSION "\nLicense " RINGSUITE_LICENSE);
        return 0;
    }
    if (!options.appDir.isEmpty()) {
        platform::setAppDirOverride(options.appDir.toStdString());
    }
    SetIniFileName(ServiceSettings::kFileName);
    if (options.stateDialog) {
        if (!displayAvailable()) {
            std::fputs("ringwatch: --state-dialog needs a display\n", stderr);
            return 3;
        }
        execWindowProgram(argv);
        return 3;
    }
    if (!options.headless && displayAvailable() && !execWindowProgram(argv))
        std::fputs("ringwatch: running without windows\n", stderr);
    return runHeadless(argc, argv);
}

// ringwatch: the listening service.
#include "boxlink/logboxsessionui.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringwatch/frmringwatch.h"
#include "ringwatch/frmzozovovorostate.h"
#include "ringwatch/quitsignals.h"
#include "ringwatch/ringwatchoptions.h"
#include "ringwatch/ringwatchservice.h"
#include "ringwatch/servicesettings.h"
#include "ringwatch/stdoutlog.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kTitle = "来电监听服务";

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

// What ringshare's ShowZozoVovoroState hands back: 1 after a save, 2 after cancel or close.
int runStateDialog(int argc, char** argv)
{
    QApplication app(argc, argv);
    TranInit(app.arguments());
    TfrmZozoVovoroState dialog;
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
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

int runWindow(int argc, char** argv, bool showTest)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ringwatch"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    RingwatchService service;
    if (!service.claimInstance()) {
        return 0;
    }
    TranInit(app.arguments());
    TfrmRingwatch window(service, showTest);
    QuitSignals quit;
    QObject::connect(&quit, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    RingwatchService::Hooks hooks;
    hooks.log = &window;
    hooks.ui = &window.sessionUi();
    if (service.start(hooks) != RingwatchService::StartResult::Started) {
        return 1;
    }
    window.startUp();
    const int status = app.exec();
    service.shutdown();
    return status;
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
        std::puts("ringwatch " RINGSUITE_VERSION);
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
        return runStateDialog(argc, argv);
    }
    if (options.headless || !displayAvailable()) {
        return runHeadless(argc, argv);
    }
    return runWindow(argc, argv, options.test);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// ringwatch's windows: the tray program and the settings dialog. The ringwatch program starts this
// one in its own place (exec) when there is a display, so that the service without one never loads
// the window libraries.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringwatch/frmringwatch.h"
#include "ringwatch/frmzozovovorostate.h"
#include "ringwatch/quitsignals.h"
#include "ringwatch/ringwatchoptions.h"
#include "ringwatch/ringwatchservice.h"
#include "ringwatch/servicesettings.h"

#include <QApplication>

#include <cstdio>

namespace {

const char* const kTitle = "来电监听服务";

// What ringshare's ShowZozoVovoroState hands back: 1 after a save, 2 after cancel or close.
int runStateDialog(int argc, char** argv)
{
    QApplication app(argc, argv);
    TranInit(app.arguments());
    TfrmZozoVovoroState dialog;
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const RingwatchOptions options = parseRingwatchOptions(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "ringwatch: %s\n", qPrintable(options.error));
        return RingwatchOptions::kUsageExit;
    }
    if (!options.appDir.isEmpty())
        platform::setAppDirOverride(options.appDir.toStdString());
    SetIniFileName(ServiceSettings::kFileName);
    if (options.stateDialog)
        return runStateDialog(argc, argv);
    return runWindow(argc, argv, options.test);
}

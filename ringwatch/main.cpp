// ringwatch: the listening service.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "platform/paths.h"
#include "ringwatch/frmzozovovorostate.h"
#include "ringwatch/ringwatchoptions.h"
#include "ringwatch/servicesettings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

// What ringshare's ShowZozoVovoroState hands back: 1 after a save, 2 after cancel or close.
int runStateDialog(int argc, char** argv)
{
    QApplication app(argc, argv);
    TranInit(app.arguments());
    TfrmZozoVovoroState dialog;
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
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
    // FIXME: the service itself (main window, headless mode) is wired here next.
    std::fputs("ringwatch: the service is not available in this build yet; see --help\n", stderr);
    return 1;
}

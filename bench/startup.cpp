// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of ringdesk: from exec of the program until its main window is mapped on a private
// Xvfb display, on a database of 100,000 contacts and 1,000,000 calls, SQLite and PostgreSQL. The
// database is filled once per engine; each round starts the real program in box mode on a pty, waits
// for the X server's MapNotify of a window of that process (_NET_WM_PID), then ends it.
//
//   bench_startup [--contacts N] [--calls N] [--rounds N] [--engines sqlite,postgres]
// RINGDESK_BENCH_PROGRAM names another ringdesk to start (a build before a change).
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/stateportsettingsstore.h"
#include "screenpopdata.h"
#include "xvfbdisplay.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace benchdata;

namespace {

// The X connection that watches the root window for windows being mapped.
class MapWatcher {
public:
    explicit MapWatcher(const QString& display)
    {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        if (!m_display)
            die(QStringLiteral("cannot open display %1").arg(display));
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8Atom = XInternAtom(m_display, "UTF8_STRING", False);
        m_typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        m_normalAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MapWatcher() { XCloseDisplay(m_display); }

    // Waits until the process maps a normal top-level window of that title (a dialog, such as a
    // progress window, does not count); false after timeoutMs.
    bool waitForMap(pid_t pid, const QString& title, int timeoutMs, Clock::time_point& mappedAt)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const int fd = ConnectionNumber(m_display);
        while (Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == MapNotify && !e.xmap.override_redirect && windowPid(e.xmap.window) == pid &&
                    windowTitle(e.xmap.window) == title && isNormalWindow(e.xmap.window)) {
                    mappedAt = Clock::now();
                    return true;
                }
            }
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, 20000};
            ::select(fd + 1, &set, nullptr, nullptr, &tv);
        }
        return false;
    }

private:
    // One property of a window as Xlib hands it over (32-bit items come as longs); empty when the
    // window lacks it or holds it in another type or format.
    QByteArray property(Window w, Atom name, Atom wanted, long length, int wantedFormat)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QByteArray bytes;
        if (XGetWindowProperty(m_display, w, name, 0, length, False, wanted, &type, &format, &count, &after,
                               &data) == Success &&
            data && count >= 1 && format == wantedFormat)
            bytes = QByteArray(reinterpret_cast<const char*>(data),
                               qsizetype(count) * (format == 32 ? qsizetype(sizeof(long)) : format / 8));
        if (data)
            XFree(data);
        return bytes;
    }

    QString windowTitle(Window w)
    {
        return QString::fromUtf8(property(w, m_nameAtom, m_utf8Atom, 256, 8));
    }

    bool isNormalWindow(Window w)
    {
        const QByteArray types = property(w, m_typeAtom, XA_ATOM, 1, 32);
        return !types.isEmpty() && *reinterpret_cast<const Atom*>(types.constData()) == m_normalAtom;
    }

    long windowPid(Window w)
    {
        const QByteArray pid = property(w, m_pidAtom, XA_CARDINAL, 1, 32);
        return pid.size() == qsizetype(sizeof(long)) ? long(*reinterpret_cast<const unsigned long*>(pid.constData()))
                                                     : -1;
    }

    Display* m_display = nullptr;
    Atom m_pidAtom = None;
    Atom m_nameAtom = None;
    Atom m_utf8Atom = None;
    Atom m_typeAtom = None;
    Atom m_normalAtom = None;
};

pid_t spawnDesk(const QString& appDir)
{
    // RINGDESK_BENCH_PROGRAM: another build of the program, for a before/after pair.
    const QByteArray program = qEnvironmentVariableIsSet("RINGDESK_BENCH_PROGRAM")
                                   ? qgetenv("RINGDESK_BENCH_PROGRAM")
                                   : QByteArrayLiteral(RINGDESK_PROGRAM);
    const QByteArray dirArg = appDir.toLocal8Bit();
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--appdir"),
                    const_cast<char*>(dirArg.constData()), nullptr};
    pid_t pid = -1;
    if (const int rc = posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ); rc != 0)
        die(QStringLiteral("posix_spawn %1: %2").arg(QString::fromLocal8Bit(program)).arg(rc));
    return pid;
}

void endDesk(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::vector<Row> runEngine(SqlEngine engine, const BenchOptions& options, const XvfbDisplay& display)
{
    const bool pg = engine == SqlEngine::Postgres;
    const QString name = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    const ScratchDatabase database(engine, appDir);
    const Pty pty = openPty();
    {
        TdmTele dm;
        if (!dm.connected())
            die(QStringLiteral("%1: the data module did not connect").arg(name));
        dm.WriteSettingBool(QStringLiteral("CompactAccessDB_Close"), false);
        const auto t0 = Clock::now();
        fill(dm, options.contacts, options.calls);
        std::printf("%s: filled %d contacts and %d calls in %.1f s\n", qPrintable(name), options.contacts,
                    options.calls, std::chrono::duration<double>(Clock::now() - t0).count());
        std::fflush(stdout);
        StatePortSettingsStore(dm).writeValue(QStringLiteral("PortName"), pty.slavePath);
    }

    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    MapWatcher watcher(display.name());
    std::vector<double> ms;
    // The first start warms the file cache and the font cache; it is not counted.
    for (int r = -1; r < options.rounds; ++r) {
        drain(pty.master);
        const auto started = Clock::now();
        const pid_t pid = spawnDesk(appDir);
        Clock::time_point mapped;
        // The first start also builds the number table of the contacts.
        if (!watcher.waitForMap(pid, QStringLiteral("来电管理"), r < 0 ? 300000 : 30000, mapped)) {
            endDesk(pid);
            die(QStringLiteral("%1: ringdesk's main window was not mapped in time").arg(name));
        }
        endDesk(pid);
        if (r >= 0)
            ms.push_back(std::chrono::duration<double, std::milli>(mapped - started).count());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::close(pty.master);
    return {summary(name, QStringLiteral("exec to main window mapped"), ms)};
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folders;
    prepareProcess(folders.path());
    QCoreApplication app(argc, argv);
    answerQuestionsAtOnce();

    BenchOptions options;
    options.rounds = 20;
    if (!readBenchOptions(app.arguments(), options, "bench_startup"))
        return 2;
    XvfbDisplay display;
    if (!display.started())
        die(QStringLiteral("no Xvfb display could be started"));
    const std::vector<Row> all =
        runEngines(options.engines, [&](SqlEngine engine) { return runEngine(engine, options, display); });
    std::printf("\nringdesk start-up, exec until the main window is mapped (%d contacts, %d calls)\n"
                "| engine | what | starts | median (ms) | p99 (ms) |\n|---|---|---:|---:|---:|\n",
                options.contacts, options.calls);
    for (const Row& r : all)
        std::printf("| %s | %s | %d | %.1f | %.1f |\n", qPrintable(r.engine), qPrintable(r.what), r.runs,
                    r.medianMs, r.p99Ms);
    return 0;
}

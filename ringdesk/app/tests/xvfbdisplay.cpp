// SPDX-License-Identifier: GPL-3.0-or-later
#include "xvfbdisplay.h"

#include "testing/waitfor.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Runs a program against the given X display and returns its standard output. A run that has not
// finished within five seconds is killed and yields an empty string, which callers take as
// failure.
QString run(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only DISPLAY is changed. The rest of the test's environment is inherited, so the program is
    // looked up on the same PATH.
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        // Waits again after the kill so the process has ended before the QProcess goes out of
        // scope.
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

bool XvfbDisplay::available()
{
    // Only checks that an executable named Xvfb is on the search path, not that it can start.
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

XvfbDisplay::XvfbDisplay()
{
    if (!available())
        return;
    // The server picks a free display number itself and says which: tests that start servers at the
    // same moment cannot end up on one display (picking a number here could lose that race to another
    // server and then talk to it).
    m_process.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
    // When Xvfb cannot start, m_name stays empty and started() reports false.
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray said;
    // Gathers standard output until a whole line (the number that -displayfd 1 writes) has arrived
    // or the server has stopped running.
    waitFor(
        [&] {
            said += m_process.readAllStandardOutput();
            return said.contains('\n') || m_process.state() != QProcess::Running;
        },
        10000);
    bool numbered = false;
    // Output "101\n" trims to "101", giving n = 101 and the name ":101". Empty or garbled output
    // leaves numbered false.
    const int n = said.trimmed().toInt(&numbered);
    const QString name = QStringLiteral(":%1").arg(n);
    // The display counts as ready only if the number parsed, the server is still running and
    // xwininfo gets an answer from its root window.
    if (numbered && m_process.state() == QProcess::Running &&
        !run(name, QStringLiteral("xwininfo"), {QStringLiteral("-root")}).isEmpty()) {
        m_name = name;
        return;
    }
    // On any failure the server is killed, so no unused display is left behind, and m_name stays
    // empty.
    m_process.kill();
    m_process.waitForFinished(5000);
}

XvfbDisplay::~XvfbDisplay()
{
    // Covers a server that never started as well as one the constructor already killed.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the server to quit first and kills it only if it has not exited within five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Lists the whole window tree once, then runs xwininfo once more for each window whose title
// matches, so the cost grows with the number of matches.
QStringList XvfbDisplay::viewableWindows(const QString& title) const
{
    QStringList ids;
    const QString tree =
        run(m_name, QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // "     0x200006 "title": ("class" "class")  838x560+245+120  +245+120"
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": "),
                                  QRegularExpression::MultilineOption);
    // Each match captures the hex id and the quoted title. Tree lines not in this form are
    // skipped.
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) != title)
            continue;
        const QString info = run(m_name, QStringLiteral("xwininfo"), {QStringLiteral("-id"), m.captured(1)});
        // X reports a window as viewable when it and all its ancestors are mapped; only those ids
        // are returned.
        if (info.contains(QLatin1String("Map State: IsViewable")))
            ids << m.captured(1);
    }
    return ids;
}

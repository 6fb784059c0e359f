// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatchprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <csignal>

// Starts the ringwatch program as a child process and collects its standard output as lines. The
// constructor gives the child English texts and no display, starts it, and waits up to 5 seconds
// for it to run. `drain` moves output into a pending buffer and splits off complete lines;
// `lines`, `waitForLine` and `waitForExit` each call it first. `terminate` sends a signal and
// waits, then kills the child if it is still running. The destructor terminates a child that is
// still running, allowing 3 seconds.
RingwatchProcess::RingwatchProcess(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RINGSUITE_LANGID"), QStringLiteral("1033"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(RINGWATCH_PROGRAM), arguments);
    m_started = m_process.waitForStarted(5000);
}

RingwatchProcess::~RingwatchProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        terminate(3000);
    }
}

void RingwatchProcess::drain()
{
    // A line without its newline stays in `m_pending` until the rest of it arrives.
    m_pending += m_process.readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(nl));
        // `nl + 1` removes the newline as well; a carriage return would stay in the line.
        m_pending.remove(0, nl + 1);
    }
}

QStringList RingwatchProcess::lines()
{
    drain();
    return m_lines;
}

bool RingwatchProcess::waitForLine(const QString& prefix, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        drain();
        // The search covers every line collected so far, so a line that came before this call
        // still counts.
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        // The deadline and process state are checked after the scan, so a line printed just before
        // the child exited is still found.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            return false;
        }
        // Processing events keeps this process's own clients and servers working while it waits.
        // Each pass blocks for at most 10 ms.
        QCoreApplication::processEvents();
        m_process.waitForReadyRead(10);
    }
}

int RingwatchProcess::waitForExit(int ms)
{
    // On timeout this returns -1 and leaves the child running.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms)) {
        return -1;
    }
    drain();
    // A crash also gives -1.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int RingwatchProcess::terminate(int ms, int signalNumber)
{
    if (m_process.state() == QProcess::NotRunning) {
        // For a child that has already ended, this returns its exit code without waiting.
        return waitForExit(0);
    }
    ::kill(static_cast<pid_t>(m_process.processId()), signalNumber);
    const int code = waitForExit(ms);
    // A force-kill follows only when the wait timed out; -1 is still returned in that case.
    if (code == -1 && m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    return code;
}

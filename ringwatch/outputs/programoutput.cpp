// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/programoutput.h"

#include "ringwatch/outputs/callmessage.h"

#include <QProcess>
#include <QTimer>

ProgramOutput::ProgramOutput(const QStringList& commands, Limits limits, OutputLog log, QObject* parent)
    : QObject(parent), m_commands(commands), m_limits(limits), m_log(std::move(log))
{
}

ProgramOutput::~ProgramOutput()
{
    // Programs still running are not waited for: the service is stopping.
    for (QProcess* p : std::as_const(m_running)) {
        p->disconnect(this);
        p->kill();
        p->waitForFinished(1000);
        delete p;
    }
}

void ProgramOutput::deliver(const OutputCall& call)
{
    // Worked out once, so every command of one call gets the same time.
    const QString time = callmessage::isoTime(call.call.time);
    // Starts from the service's own environment; inserted names replace any that are already
    // there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RINGSUITE_NUMBER"), call.call.number);
    env.insert(QStringLiteral("RINGSUITE_TIME"), time);
    env.insert(QStringLiteral("RINGSUITE_NAME"), call.call.name);
    env.insert(QStringLiteral("RINGSUITE_LINE"), call.line);
    for (const QString& command : std::as_const(m_commands)) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty())
            continue;
        // Counts runs added earlier in this same loop. With a limit of 100 and 99 waiting, of
        // three commands one is queued and two are logged as not started.
        if (static_cast<int>(m_waiting.size()) >= m_limits.queueLimit) {
            if (m_log)
                m_log(QStringLiteral("Outputs: too many programs waiting, %1 not started for %2")
                          .arg(command, call.call.number));
            continue;
        }
        Run run;
        run.program = words.takeFirst();
        // The four call values follow the configured words. For `notify "a b"` the program is
        // notify, with arguments "a b", number, time, name, line.
        run.arguments = words << call.call.number << time << call.call.name << call.line;
        run.environment = env;
        run.command = command;
        m_waiting.push_back(std::move(run));
    }
    startWaiting();
}

void ProgramOutput::startWaiting()
{
    // Runs start in the order they were queued, while there are free places.
    while (!m_waiting.empty() && running() < m_limits.maxRunning) {
        Run run = std::move(m_waiting.front());
        m_waiting.pop_front();
        start(run);
    }
}

void ProgramOutput::start(const Run& run)
{
    // Has no parent. It is owned through m_running and deleted in finish() or the destructor.
    auto* p = new QProcess;
    p->setProgram(run.program);
    p->setArguments(run.arguments);
    p->setProcessEnvironment(run.environment);
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    // Inserted before start(), so that finish() finds it when the process fails to start.
    m_running.insert(p);
    const QString command = run.command;
    connect(p, &QProcess::finished, this, [this, p, command](int code, QProcess::ExitStatus status) {
        // A crash is reported as ended abnormally; a normal exit counts as a failure only with a
        // non-zero code.
        if (status == QProcess::CrashExit)
            finish(p, command, QStringLiteral("ended abnormally"));
        else
            finish(p, command, code == 0 ? QString() : QStringLiteral("exit code %1").arg(code));
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, command](QProcess::ProcessError error) {
        // Only a failed start ends the run here, since no finished signal follows it.
        if (error == QProcess::FailedToStart)
            finish(p, command, QStringLiteral("could not be started"));
    });
    // Parented to the process, so the timer goes when the process is deleted.
    auto* timer = new QTimer(p);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, p, command] {
        p->disconnect(this);
        p->kill();
        // Reaped by QProcess when it is deleted: kill() is immediate, so this does not wait long.
        finish(p, command, QStringLiteral("killed after %1 ms").arg(m_limits.timeoutMs));
    });
    timer->start(m_limits.timeoutMs);
    p->start();
}

void ProgramOutput::finish(QProcess* process, const QString& command, const QString& failure)
{
    // A second report for the same process, from another signal, is ignored.
    if (!m_running.remove(process))
        return;
    process->disconnect(this);
    // deleteLater, because finish() may run inside the process's own signal.
    process->deleteLater();
    if (!failure.isEmpty())
        logFailureOnce(command, failure);
    // The place just freed goes to the next waiting run.
    startWaiting();
}

void ProgramOutput::logFailureOnce(const QString& command, const QString& failure)
{
    // Keyed by the command text, so each command is logged once for this object's life, whatever
    // the later failures are.
    if (m_failed.contains(command) || !m_log)
        return;
    m_failed.insert(command);
    m_log(QStringLiteral("Outputs: program %1: %2 (further failures of it are not logged)").arg(command, failure));
}

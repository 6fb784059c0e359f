// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/outputs/calloutput.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <deque>

class QProcess;

// Starts the configured programs for each call, without a shell. A command line is split as
// QProcess::splitCommand does: blanks separate words, double quotes keep blanks inside one word, and
// inside quotes three double quotes stand for one literal quote. The call's number, ISO time, name
// and line follow as four more arguments and come as RINGSUITE_NUMBER, RINGSUITE_TIME,
// RINGSUITE_NAME and RINGSUITE_LINE in the environment. At most maxRunning run at once; further runs
// wait in a bounded queue; a run still going after the timeout is killed. A program's first
// failure is logged, later ones of the same program are not.
class ProgramOutput : public QObject, public CallOutput {
    Q_OBJECT
public:
    struct Limits {
        int maxRunning = 4;
        int timeoutMs = 10000;
        int queueLimit = 100;
    };

    ProgramOutput(const QStringList& commands, Limits limits, OutputLog log, QObject* parent = nullptr);
    ~ProgramOutput() override;

    void deliver(const OutputCall& call) override;

    int running() const { return static_cast<int>(m_running.size()); }
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    struct Run {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
        QString command;  // as configured, for the log
    };

    void startWaiting();
    void start(const Run& run);
    void finish(QProcess* process, const QString& command, const QString& failure);
    void logFailureOnce(const QString& command, const QString& failure);

    QStringList m_commands;
    Limits m_limits;
    OutputLog m_log;
    std::deque<Run> m_waiting;
    QSet<QProcess*> m_running;
    QSet<QString> m_failed;  // commands whose failure was logged
};

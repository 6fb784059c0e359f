// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// `ringwatch --headless` as a child process with this test's private folders. Its log lines are
// collected from standard output.
class RingwatchProcess {
public:
    explicit RingwatchProcess(const QStringList& arguments = {QStringLiteral("--headless")});
    ~RingwatchProcess();

    bool started() const { return m_started; }
    // Waits until a log line starting with `prefix` came, up to ms.
    bool waitForLine(const QString& prefix, int ms = 5000);
    QStringList lines();
    // The signal (SIGTERM unless given), then the exit code; -1 when it did not end in time (it is
    // killed then).
    int terminate(int ms = 5000, int signalNumber = 15);
    // Waits for the end without asking; the exit code or -1.
    int waitForExit(int ms = 5000);
    qint64 pid() const { return m_process.processId(); }

private:
    void drain();

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    bool m_started = false;
};

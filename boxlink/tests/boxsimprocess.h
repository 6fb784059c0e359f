// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The box simulator as a child process: the session under test opens devicePath(), the test sends
// commands and reads the frames the simulator received ("rx D0", "rx E2", ...).
class BoxSimProcess {
public:
    BoxSimProcess();
    ~BoxSimProcess();

    bool started() const { return !m_path.isEmpty(); }
    QString devicePath() const { return m_path; }

    // Sends one command line and waits for its "ok".
    bool command(const QString& line);
    // Frames received so far (the "rx ..." lines of standard error), after waiting up to ms for
    // more to come in.
    QStringList received(int ms = 0);
    // Waits until a line equal to `line` was received, up to ms.
    bool waitReceived(const QString& line, int ms);
    // Ends the simulator ("quit"); its end of the pseudo-terminal closes with it.
    bool quit();

private:
    void drainErrors();

    QProcess m_process;
    QString m_path;
    QByteArray m_errors;
    QStringList m_rx;
};

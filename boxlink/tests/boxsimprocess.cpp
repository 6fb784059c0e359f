// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxsimprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

BoxSimProcess::BoxSimProcess()
{
    // If the start fails, or no complete stdout line arrives within 5 s, m_path stays empty and
    // started() reports false.
    m_process.start(QStringLiteral(BOXSIM_PATH), {});
    if (!m_process.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(5000);
    // One ready-read can deliver part of a line, so it waits again. It passes the time still left,
    // which keeps the whole wait within 5 s.
    while (!m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    if (m_process.canReadLine())
        m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

// The simulator is asked to quit first. It is killed only if it is still running after 2 s.
BoxSimProcess::~BoxSimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

bool BoxSimProcess::quit()
{
    // A process that is not running counts as ended.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    return m_process.waitForFinished(5000);
}

// Only the first line read after the write is the answer. Anything but "ok" is a failure, and so
// is no line within 5 s. The inner while never loops: it returns on its first pass.
bool BoxSimProcess::command(const QString& line)
{
    m_process.write(line.toLocal8Bit() + '\n');
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QByteArray answer = m_process.readLine().trimmed();
            return answer == "ok";
        }
        m_process.waitForReadyRead(50);
    }
    return false;
}

void BoxSimProcess::drainErrors()
{
    // Standard error is collected in m_errors, so a line split across reads is joined before it is
    // judged. A tail without a newline waits for the next call. Only "rx " lines are kept.
    m_errors += m_process.readAllStandardError();
    qsizetype nl;
    while ((nl = m_errors.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_errors.left(nl)).trimmed();
        m_errors.remove(0, nl + 1);
        if (line.startsWith(QLatin1String("rx ")))
            m_rx << line;
    }
}

// It always waits the whole ms, with at least one pass even for 0. It returns every rx line
// gathered so far; m_rx is never cleared.
QStringList BoxSimProcess::received(int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        // processEvents lets the session under test, running in this process, react while the test
        // waits.
        QCoreApplication::processEvents();
        m_process.waitForReadyRead(10);
        drainErrors();
    } while (!deadline.hasExpired());
    return m_rx;
}

bool BoxSimProcess::waitReceived(const QString& line, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        // It checks before waiting, so a line that has already been received returns at once.
        drainErrors();
        if (m_rx.contains(line))
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        m_process.waitForReadyRead(10);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "peerprocess.h"

#include <QDeadlineTimer>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

PeerProcess::PeerProcess(const QStringList& args)
{
    // The peer's stderr is forwarded, so only its stdout, which holds the handle or "busy", is
    // read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ENDPOINT_PEER), args);
}

PeerProcess::~PeerProcess()
{
    // A peer still running is killed, so it cannot hold locks or sockets into later tests. Tests
    // rely on this to end a peer as if it had crashed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::string PeerProcess::firstLine()
{
    // The 10-second bound covers the whole wait, not each read; a peer that prints no full line
    // yields an empty string.
    QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    if (!m_process.canReadLine())
        return {};
    return m_process.readLine().trimmed().toStdString();
}

uint32_t PeerProcess::handle()
{
    std::string line = firstLine();
    // An empty line gives 0, the value the tests treat as no handle.
    return line.empty() ? 0 : static_cast<uint32_t>(std::stoul(line));
}

bool PeerProcess::waitForExit(int* exitCode)
{
    if (!m_process.waitForFinished(10000))
        return false;
    *exitCode = m_process.exitCode();
    // A peer ended by a signal yields false, although *exitCode has been written anyway.
    return m_process.exitStatus() == QProcess::NormalExit;
}

std::string readFile(const std::string& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitForFileText(const std::string& file, const std::string& text)
{
    // The whole file is re-read every 5 ms for up to 10 seconds, because the peer writes it from
    // another process and nothing signals the write.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

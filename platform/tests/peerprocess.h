// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <string>

// endpoint_peer started as a child process; killed when the object goes.
class PeerProcess {
public:
    explicit PeerProcess(const QStringList& args);
    ~PeerProcess();

    // The first line the peer printed (its handle, or "busy"); empty when none came in time.
    std::string firstLine();
    uint32_t handle();
    qint64 pid() const { return m_process.processId(); }
    bool waitForExit(int* exitCode);

private:
    QProcess m_process;
};

// Waits until `file` holds `text` (bounded); true when it does.
bool waitForFileText(const std::string& file, const std::string& text);
std::string readFile(const std::string& file);

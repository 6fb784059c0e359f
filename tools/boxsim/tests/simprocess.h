// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace boxtest {

// The simulator as a child process with its three standard streams on pipes.
class SimProcess {
public:
    ~SimProcess();

    // Starts the program and reads the device path from its first line; false on failure.
    bool start(const std::string& program);
    const std::string& devicePath() const { return m_path; }

    // Sends one command line and returns the simulator's answer line ("ok" or "error: ...").
    std::string command(const std::string& line);
    // Sends a command line without waiting for the answer.
    void post(const std::string& line);
    // The next answer line.
    std::string answer();

    // True when a line `text` appears on standard error within the deadline. Lines read on the way
    // are kept in `errLines`.
    bool waitForErrLine(const std::string& text,
                        std::chrono::milliseconds deadline = std::chrono::seconds(5));
    std::string errLines;

    void closeInput();
    // Exit code, or -1 when the process did not end within the deadline.
    int waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    bool readLine(int fd, std::string& buffer, std::string& line, std::chrono::milliseconds deadline);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outBuf;
    std::string m_errBuf;
    std::string m_path;
};

} // namespace boxtest

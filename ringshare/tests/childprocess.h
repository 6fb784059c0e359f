// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Runs a program (no shell) with this process's environment plus the given NAME=VALUE entries,
// waits at most timeoutMs and returns its exit code (-1 when it did not end normally or in time)
// and what it wrote on standard output and standard error.
struct ChildResult {
    int exitCode = -1;
    std::string output;
};

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                     int timeoutMs = 20000);

// A program left running: its standard input and output are pipes to the test. Stopped (input
// closed, then killed if need be) when the object goes.
class RunningChild {
public:
    RunningChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool started() const { return m_pid > 0; }
    // Writes one byte to its standard input (a signal to go on).
    void writeByte();
    // Closes its standard input: the end of what the test has to say.
    void closeInput();
    // The next line of its output without the newline; empty when none came in time.
    std::string readLine(int timeoutMs = 10000);

private:
    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

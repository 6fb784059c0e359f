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

// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for `ringwatch --state-dialog`: records how it was called, then ends the way
// $FAKE_RINGWATCH_END says: an exit code, or "crash" for a signal.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* runDir = std::getenv("RINGSUITE_RUNDIR");
    if (runDir) {
        std::ofstream out(std::string(runDir) + "/fake-ringwatch.args");
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    if (argc != 2 || std::strcmp(argv[1], "--state-dialog") != 0)
        return 3;
    const char* end = std::getenv("FAKE_RINGWATCH_END");
    if (end && std::strcmp(end, "crash") == 0)
        std::raise(SIGKILL);
    return end ? std::atoi(end) : 2;
}

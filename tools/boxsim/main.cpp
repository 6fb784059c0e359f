// SPDX-License-Identifier: GPL-3.0-or-later
// boxsim: a caller-ID box on a pseudo-terminal, for the demo and the tests.
// The first line on standard output is the device a program should open; after that each line on
// standard input is one command (see --help). Frames received from the PC go to standard error.
#include "simulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kUsage =
    "usage: boxsim [--stay]\n"
    "Prints the pty device to open, then reads commands, one per line:\n"
    "  call NUMBER [MMDDhhmm]          single-data record\n"
    "  mcall NUMBER [MMDDhhmm] [NAME]  multiple-data record (date, number, name)\n"
    "  dtmf DIGITS                     multiple-data record with keyed digits\n"
    "    prefixes: badsum (wrong checksum), split N (first N bytes, a pause, the rest)\n"
    "  raw HEX...                      bytes as given\n"
    "  line N                          line state in the line-check reply (0 ready)\n"
    "  refuse on|off                   refuse dial commands\n"
    "  silent on|off                   answer no command\n"
    "  store NUMBER [MMDDhhmm]         keep a call for upload\n"
    "  version TEXT                    TEXT and a carriage return, as at power-up\n"
    "  quit\n"
    "Each command is answered with \"ok\" or \"error: ...\" on standard output.\n"
    "--stay keeps serving the line after standard input ends.\n"
    "--version shows the version, --help this text.\n";

} // namespace

int main(int argc, char** argv)
{
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0) {
            stay = true;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("boxsim " RINGSUITE_VERSION "\nLicense " RINGSUITE_LICENSE);
            return 0;
        } else {
            std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    // A reader that stops listening to our answers must not end the box.
    std::signal(SIGPIPE, SIG_IGN);
    setvbuf(stderr, nullptr, _IOLBF, 0);

    boxsim::Simulator sim;
    if (!sim.open())
        return 1;
    std::printf("%s\n", sim.devicePath().c_str());
    std::fflush(stdout);
    return sim.run(STDIN_FILENO, stay);
}

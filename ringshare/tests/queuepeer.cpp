// SPDX-License-Identifier: GPL-3.0-or-later
// The other process of the shared-queue test: appends `count` calls numbered `prefix` + i through
// libringshare and takes the oldest calls whenever the queue holds more than `keep`, as the test
// process does at the same time. Prints "ready" once the area is open and starts at the first byte
// on its standard input; prints "added" after its last append, then goes on taking until its
// standard input closes and the queue is empty, and prints every number it took, one a line, then
// "end".
#include "ringshare.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool inputClosed()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    char c;
    return read(STDIN_FILENO, &c, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || OpenMapFile() == 0)
        return 2;
    const std::string prefix = argv[1];
    const int count = std::atoi(argv[2]);
    const int keep = std::atoi(argv[3]);
    std::printf("ready\n");
    std::fflush(stdout);
    char go;
    if (read(STDIN_FILENO, &go, 1) != 1)
        return 2;

    std::vector<std::string> taken;
    auto takeOne = [&] {
        const std::string number = GetShareNo(0);
        if (number != "none")
            taken.push_back(number);
        return number != "none";
    };
    for (int i = 0; i < count; ++i) {
        AddShareNo((prefix + std::to_string(i)).c_str());
        while (CountShareData() > keep)
            takeOne();
    }
    std::printf("added\n");
    std::fflush(stdout);
    bool closed = false;
    while (!closed || CountShareData() > 0) {
        if (!takeOne() && !closed)
            closed = inputClosed();
    }
    for (const std::string& number : taken)
        std::printf("%s\n", number.c_str());
    std::printf("end\n");
    CloseMapFile();
    return 0;
}

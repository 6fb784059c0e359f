// SPDX-License-Identifier: GPL-3.0-or-later
// Shared call area between processes: one process appends N calls through libringshare while
// another takes them (GetShareNo(0)) as fast as it can. The appender never lets the queue fill up,
// so every call that does not come out exactly once was lost or doubled by the two processes
// changing the queue at the same time. Prints the number of calls lost, taken twice or more, and
// taken although never added (damaged entries).
//
//   bench_sharedarea_probe [--calls N]
// Runs in a private runtime folder of its own; the taker is this program started again.
#include "ringshare.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kHighWater = 90;  // stays clear of the 100-entry limit that drops the oldest call

int taker(long calls)
{
    std::vector<int> seen(static_cast<std::size_t>(calls), 0);
    long foreign = 0;
    bool appenderDone = false;
    for (;;) {
        const std::string number = GetShareNo(0);
        if (number != "none") {
            char* end = nullptr;
            const long i = std::strtol(number.c_str(), &end, 10);
            if (end != number.c_str() && *end == '\0' && i >= 0 && i < calls)
                ++seen[static_cast<std::size_t>(i)];
            else
                ++foreign;
            continue;
        }
        if (appenderDone && CountShareData() == 0)
            break;
        // The appender closes our input when it has added everything.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (!appenderDone && poll(&p, 1, 0) > 0) {
            char c;
            appenderDone = read(STDIN_FILENO, &c, 1) <= 0;
        }
    }
    long lost = 0, doubled = 0;
    for (const int n : seen) {
        lost += n == 0;
        doubled += n > 1 ? n - 1 : 0;
    }
    std::printf("%ld %ld %ld\n", lost, doubled, foreign);
    return 0;
}

int appender(const char* self, long calls)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return 2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string count = std::to_string(calls);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--taker"), const_cast<char*>(count.c_str()),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) {
        std::perror("spawn");
        return 2;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);

    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) {
        while (CountShareData() >= kHighWater) {
        }
        AddShareNo(std::to_string(i).c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(in[1]);

    char line[128] = {};
    FILE* result = fdopen(out[0], "r");
    const bool answered = result && std::fgets(line, sizeof line, result);
    int status = 0;
    waitpid(pid, &status, 0);
    long lost = -1, doubled = -1, foreign = -1;
    if (!answered || std::sscanf(line, "%ld %ld %ld", &lost, &doubled, &foreign) != 3) {
        std::fprintf(stderr, "the taker gave no result\n");
        return 2;
    }
    std::printf("calls added: %ld in %.2f s\nlost: %ld\ntaken twice or more: %ld\ndamaged: %ld\n", calls,
                seconds, lost, doubled, foreign);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long calls = 200000;
    bool isTaker = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calls") == 0 && i + 1 < argc)
            calls = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--taker") == 0 && i + 1 < argc) {
            isTaker = true;
            calls = std::atol(argv[++i]);
        }
    }
    if (calls <= 0)
        return 2;

    std::string folder;
    if (!isTaker) {
        char templ[] = "/tmp/ringsuite-probe-XXXXXX";
        if (!mkdtemp(templ))
            return 2;
        folder = templ;
        setenv("RINGSUITE_RUNDIR", templ, 1);
    }
    if (OpenMapFile() == 0) {
        std::fprintf(stderr, "cannot open the area: %s\n", GetShareLastError());
        return 2;
    }
    int rc = 0;
    if (isTaker) {
        rc = taker(calls);
    } else {
        ClearShareData();
        rc = appender("/proc/self/exe", calls);
    }
    CloseMapFile();
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    return rc;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The current process environment, merged with the extra entries for each child.
extern char** environ;

namespace {

// This environment with the extra NAME=VALUE entries put in place of their namesakes.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extraEnv)
{
    // Example: environ holding HOME=/h and LANG=C with extraEnv {"LANG=de"} gives HOME=/h then
    // LANG=de, the extra entries always last; an entry without '=' is matched on its whole text.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        if (!replaced)
            envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    return envStore;
}

// Builds the null-terminated char* array posix_spawnp needs; it points into strings, which must
// stay alive and unchanged until the spawn.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     int timeoutMs)
{
    ChildResult result;
    std::vector<std::string> envStore = mergedEnvironment(extraEnv);
    // A copy, because the argument array must hold non-const char and argv is const.
    std::vector<std::string> argStore = argv;
    std::vector<char*> envp = pointers(envStore), args = pointers(argStore);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child except as its descriptors 1 and 2, which
    // dup2 creates without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once; otherwise read would never see end of file after the
    // child exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.output = std::string("cannot start: ") + std::strerror(rc);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Past the deadline the child is killed, so waitpid then reports a signal and exitCode
        // stays -1.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or interrupted poll goes round again so the deadline is checked anew.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // End of file (n is 0) means every writer has closed the pipe, normally because the child
        // ended.
        if (n <= 0)
            break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child so no zombie remains, retrying when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

RunningChild::RunningChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> envStore = mergedEnvironment(extraEnv);
    std::vector<std::string> argStore = argv;
    std::vector<char*> envp = pointers(envStore), args = pointers(argStore);
    // in carries the test's bytes to the child's standard input and out brings back its standard
    // output; standard error stays shared with the test.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    // When the spawn fails m_pid stays -1 so started() is false, yet the pipe ends below are still
    // kept and the destructor closes them.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
}

RunningChild::~RunningChild()
{
    // Input is closed first so a child reading it sees end of file; the child is then sent SIGTERM
    // and reaped before its output pipe is closed.
    if (m_in >= 0)
        close(m_in);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_out >= 0)
        close(m_out);
}

void RunningChild::writeByte()
{
    const char c = '\n';
    if (m_in >= 0 && write(m_in, &c, 1) != 1) {
        // The child is gone; what it printed tells the test.
    }
}

void RunningChild::closeInput()
{
    if (m_in >= 0)
        close(m_in);
    m_in = -1;
}

std::string RunningChild::readLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines are handed out first: a buffer of "ab\ncd" returns "ab" and keeps "cd"
        // for the next call.
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (m_out < 0)
            return {};
        // A timeout of 0 still takes what has already arrived.
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
            // A poll that ends early while time is left is tried again; only a used-up deadline
            // gives up.
            if (left.count() <= 0)
                return {};
            continue;
        }
        char buf[512];
        const ssize_t n = read(m_out, buf, sizeof buf);
        // End of file or a read error returns empty; a last line without a newline stays in the
        // buffer.
        if (n <= 0)
            return {};
        m_buffer.append(buf, static_cast<std::size_t>(n));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "simprocess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets this process's environment through posix_spawn.
extern char** environ;

namespace boxtest {

using namespace std::chrono;

SimProcess::~SimProcess()
{
    // Closing the child's input first lets a child that stops at end of input exit by itself; only
    // after 2 s without an exit is it killed and reaped.
    closeInput();
    if (m_pid > 0 && waitForExit(seconds(2)) == -1) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_out, m_err}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SimProcess::start(const std::string& program)
{
    int in[2], out[2], err[2];
    // Every pipe end is close-on-exec; dup2 onto 0, 1 and 2 clears that flag on the copies, so the
    // child keeps just its three standard streams.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
    // The parent closes the child's ends, so reads on m_out and m_err see end of stream once the
    // child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    // On a failed spawn the stored pipe ends stay set and are closed later by the destructor.
    if (rc != 0) {
        m_pid = -1;
        return false;
    }
    // The simulator's first stdout line is the device path; a timeout, end of stream or empty line
    // counts as failure.
    return readLine(m_out, m_outBuf, m_path, seconds(10)) && !m_path.empty();
}

void SimProcess::post(const std::string& line)
{
    const std::string text = line + "\n";
    // The write result is ignored, and a short write is not retried.
    [[maybe_unused]] ssize_t n = ::write(m_in, text.data(), text.size());
}

std::string SimProcess::answer()
{
    std::string line;
    if (!readLine(m_out, m_outBuf, line, seconds(10)))
        return "(no answer)";
    return line;
}

std::string SimProcess::command(const std::string& line)
{
    post(line);
    return answer();
}

bool SimProcess::waitForErrLine(const std::string& text, milliseconds deadline)
{
    const auto end = steady_clock::now() + deadline;
    std::string line;
    // All reads share one deadline. For example, with 5000 ms and 3200 ms already spent, the next
    // read gets 1800 ms; once none is left, readLine returns false.
    while (readLine(m_err, m_errBuf, line, duration_cast<milliseconds>(end - steady_clock::now()))) {
        // errLines grows across calls and includes the matching line.
        errLines += line + "\n";
        if (line == text)
            return true;
    }
    return false;
}

void SimProcess::closeInput()
{
    if (m_in >= 0) {
        ::close(m_in);
        m_in = -1;
    }
}

int SimProcess::waitForExit(milliseconds deadline)
{
    if (m_pid <= 0)
        return -1;
    const auto end = steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        // WNOHANG makes waitpid return at once, so the loop checks every 10 ms until the deadline.
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // A process ended by a signal reports 128. Clearing m_pid makes later calls, including
            // the destructor's, skip waiting.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        if (steady_clock::now() >= end)
            return -1;
        ::usleep(10'000);
    }
}

// `buffer` keeps the bytes after the newline between calls. For example, "ok\nerr" yields "ok" and
// leaves "err" for the next call; the newline itself is dropped.
bool SimProcess::readLine(int fd, std::string& buffer, std::string& line, milliseconds deadline)
{
    const auto end = steady_clock::now() + deadline;
    for (;;) {
        const auto nl = buffer.find('\n');
        if (nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        // When the deadline has passed this returns false even if data is waiting.
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero means the other end closed the pipe.
        if (n <= 0)
            return false;
        buffer.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace boxtest

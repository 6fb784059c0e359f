// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/statedialog.h"

#include "ringshare/callresult.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed unchanged to the dialog program.
extern char** environ;

namespace {

constexpr const char* kProgram = "ringwatch";
// Only this exit status counts as Saved; any other status, or death by a signal, reads as
// Cancelled.
constexpr int kSavedExitCode = 1;

// Everything before the last slash: a bare file name gives "." and "/lib.so" gives an empty
// string.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder this library was loaded from.
std::string libraryFolder()
{
    Dl_info info{};
    // dladdr on a function of this library gives the path of the shared object it was loaded from;
    // realpath resolves links so the relative candidates start from the real folder, and the
    // unresolved name is used when that fails.
    if (dladdr(reinterpret_cast<void*>(&findRingwatch), &info) == 0 || !info.dli_fname)
        return {};
    char* resolved = realpath(info.dli_fname, nullptr);
    if (!resolved)
        return folderOf(info.dli_fname);
    std::string folder = folderOf(resolved);
    free(resolved);
    return folder;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    // A regular file the process may execute; access checks with the real user and group IDs.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> ringwatchCandidates()
{
    std::vector<std::string> candidates;
    // An explicit choice is the only one: a wrong path must show, not fall back to another program.
    if (const char* env = std::getenv("RINGSUITE_RINGWATCH"); env && *env)
        return {env};
    if (const std::string lib = libraryFolder(); !lib.empty()) {
        candidates.push_back(lib + "/../bin/" + kProgram);     // /usr/local/lib -> /usr/local/bin
        candidates.push_back(lib + "/../../bin/" + kProgram);  // /usr/lib/<multiarch> -> /usr/bin
        candidates.push_back(lib + "/" + kProgram);
    }
    // Each PATH element becomes a candidate and an empty one means the current folder: "/usr/bin:"
    // yields "/usr/bin/ringwatch" and then "./ringwatch", because the loop runs once more with
    // start equal to the length.
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            const std::string dir = list.substr(start, end - start);
            candidates.push_back((dir.empty() ? std::string(".") : dir) + "/" + kProgram);
            start = end + 1;
        }
    }
    return candidates;
}

std::string findRingwatch()
{
    const std::vector<std::string> candidates = ringwatchCandidates();
    // The variable is read again to tell the one explicit candidate apart from a list that must be
    // searched.
    if (const char* env = std::getenv("RINGSUITE_RINGWATCH"); env && *env)
        return candidates.front();  // tried as it is, so that its failure is reported
    for (const std::string& candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

StateDialogResult showStateDialog()
{
    const std::string program = findRingwatch();
    if (program.empty()) {
        callresult::setLastError("cannot find the ringwatch program for the settings dialog");
        return StateDialogResult::Cancelled;
    }
    std::string arg0 = program, arg1 = "--state-dialog";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn does no PATH search, so the path chosen above is run exactly as given.
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        callresult::setLastError("cannot start " + program + ": " + std::strerror(rc));
        return StateDialogResult::Cancelled;
    }
    // The caller blocks until the dialog process ends; waitpid is retried whenever a signal
    // interrupts it.
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        callresult::setLastError("lost the settings dialog process");
        return StateDialogResult::Cancelled;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        // posix_spawn reports a failed exec of the child this way.
        callresult::setLastError("cannot start " + program);
        return StateDialogResult::Cancelled;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == kSavedExitCode ? StateDialogResult::Saved
                                                                      : StateDialogResult::Cancelled;
}

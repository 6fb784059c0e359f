// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_overrideMutex;
std::string g_appDirOverride;

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG variables count only when they hold an absolute path.
std::string xdgValue(const char* name)
{
    std::string v = envValue(name);
    return (!v.empty() && v[0] == '/') ? v : std::string();
}

std::string homeDir()
{
    std::string home = envValue("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p; the last component gets `mode`, the ones above it the usual 0755 (less the umask).
void makePath(const std::string& path, mode_t mode)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), pos == path.size() ? mode : 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create folder " + part + ": " + std::strerror(errno));
    }
}

} // namespace

std::string runtimeDir()
{
    std::string dir = withoutTrailingSlash(envValue("RINGSUITE_RUNDIR"));
    if (dir.empty()) {
        std::string xdg = xdgValue("XDG_RUNTIME_DIR");
        dir = !xdg.empty() ? withoutTrailingSlash(xdg) + "/ringsuite"
                           : "/tmp/ringsuite-" + std::to_string(getuid());
    }
    makePath(dir, 0700);
    // Sockets, locks and the shared call area live here: it must be ours alone. A folder someone
    // else planted (for example in /tmp) is refused rather than used.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error("runtime folder " + dir + " is not a folder");
    if (st.st_uid != getuid())
        throw std::runtime_error("runtime folder " + dir + " belongs to another user");
    if ((st.st_mode & 07777) != 0700)
        ::chmod(dir.c_str(), 0700);
    return dir;
}

std::string systemDir()
{
    std::string dir = withoutTrailingSlash(envValue("RINGSUITE_SYSDIR"));
    if (dir.empty()) {
        std::string xdg = xdgValue("XDG_CONFIG_HOME");
        dir = (!xdg.empty() ? withoutTrailingSlash(xdg) : homeDir() + "/.config") + "/ringsuite";
    }
    makePath(dir, 0700);
    return dir;
}

std::string executablePath()
{
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    buf.resize(static_cast<size_t>(n));
    // A program replaced on disk while running reads as "<path> (deleted)".
    static constexpr std::string_view deleted = " (deleted)";
    if (buf.size() > deleted.size() && buf.ends_with(deleted))
        buf.resize(buf.size() - deleted.size());
    return buf;
}

std::string programBaseName()
{
    std::string path = executablePath();
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string installedDataDir()
{
    // <prefix>/bin/<program>, or a helper program in <prefix>/libexec/ringsuite/.
    const std::string exe = executablePath();
    std::string dir = exe.substr(0, exe.find_last_of('/'));
    std::string first;
    for (int level = 0; level < 2 && dir.find('/') != std::string::npos; ++level) {
        dir = dir.substr(0, dir.find_last_of('/'));
        const std::string candidate = dir + "/share/ringsuite/" + programBaseName() + "/";
        if (first.empty())
            first = candidate;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return candidate;
    }
    return first;
}

void setAppDirOverride(const std::string& dir)
{
    std::lock_guard lock(g_overrideMutex);
    g_appDirOverride = dir;
}

std::string appDir()
{
    std::string dir;
    {
        std::lock_guard lock(g_overrideMutex);
        dir = g_appDirOverride;
    }
    if (dir.empty())
        dir = envValue("RINGSUITE_APPDIR");
    if (dir.empty()) {
        std::string exe = executablePath();
        std::string exeDir = exe.substr(0, exe.find_last_of('/'));
        if (!exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0)
            dir = exeDir;
    }
    if (dir.empty()) {
        std::string xdg = xdgValue("XDG_DATA_HOME");
        dir = (!xdg.empty() ? withoutTrailingSlash(xdg) : homeDir() + "/.local/share") + "/" +
              programBaseName();
    }
    dir = withoutTrailingSlash(dir);
    if (dir != "/")
        makePath(dir, 0755);
    return dir == "/" ? dir : dir + "/";
}

} // namespace platform

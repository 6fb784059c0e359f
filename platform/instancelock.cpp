// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instancelock.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The name becomes a file name in the runtime folder: nothing in it may lead elsewhere.
std::string safeFileName(std::string name)
{
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

void clearFile(int fd)
{
    if (::ftruncate(fd, 0) != 0) {
        // Nothing else to do: a stale handle only leads a second start to a receiver that is gone.
    }
}

} // namespace

InstanceLock::InstanceLock(std::string name) : m_name(std::move(name)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0) {
        clearFile(m_fd);
        ::close(m_fd); // releases the flock
    }
}

bool InstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return true;
    try {
        m_path = runtimeDir() + "/" + safeFileName(m_name) + ".lock";
    } catch (const std::exception&) {
        return false;
    }
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    // A holder that crashed may have left its handle behind; one that ended cleanly left none.
    struct stat st {};
    m_previousHolderCrashed = ::fstat(fd, &st) == 0 && st.st_size > 0;
    clearFile(fd);
    m_fd = fd;
    return true;
}

void InstanceLock::publishHandle(uint32_t handle)
{
    if (m_fd < 0)
        return;
    std::string text = std::to_string(handle) + "\n";
    clearFile(m_fd);
    if (::pwrite(m_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        clearFile(m_fd);
}

uint32_t InstanceLock::publishedHandle() const
{
    std::string path = m_path;
    if (path.empty()) {
        try {
            path = runtimeDir() + "/" + safeFileName(m_name) + ".lock";
        } catch (const std::exception&) {
            return 0;
        }
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(buf, &end, 10);
    if (end == buf || *end != '\n' || value > 0xFFFFFFFFul)
        return 0; // empty, or caught half written
    return static_cast<uint32_t>(value);
}

} // namespace platform

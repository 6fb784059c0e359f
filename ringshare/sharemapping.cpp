// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/sharemapping.h"

#include "ringshare/ringshare.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openPrivateFile(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool lockFile(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

ShareMapping::~ShareMapping()
{
    close();
}

ShareMapping::OpenResult ShareMapping::open(const std::string& folder)
{
    if (isOpen())
        return OpenResult::Opened;

    const std::string areaPath = folder + "/" RINGSHARE_AREA_NAME;
    m_lockFd = openPrivateFile(areaPath + ".lock");
    if (m_lockFd < 0)
        return OpenResult::CreateFailed;

    // A shared lock is held by every process that has the area open; getting it exclusively
    // means nobody else does, so the contents are left over from holders that are gone.
    const bool alone = lockFile(m_lockFd, LOCK_EX | LOCK_NB);
    if (!alone && !lockFile(m_lockFd, LOCK_SH)) {
        releaseFiles();
        return OpenResult::CreateFailed;
    }

    m_areaFd = openPrivateFile(areaPath);
    bool ready = m_areaFd >= 0;
    if (ready && alone) {
        // Truncating to zero and back gives a file of zero bytes, like a fresh mapping.
        ready = ::fchmod(m_areaFd, 0600) == 0 && ::ftruncate(m_areaFd, 0) == 0 &&
                ::ftruncate(m_areaFd, RINGSHARE_AREA_SIZE) == 0;
    } else if (ready) {
        struct stat st {};
        ready = ::fstat(m_areaFd, &st) == 0 &&
                (st.st_size >= RINGSHARE_AREA_SIZE || ::ftruncate(m_areaFd, RINGSHARE_AREA_SIZE) == 0);
    }
    if (ready && alone)
        ready = lockFile(m_lockFd, LOCK_SH);  // the area is set up: let others in
    if (!ready) {
        releaseFiles();
        return OpenResult::CreateFailed;
    }

    void* view = ::mmap(nullptr, RINGSHARE_AREA_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, m_areaFd, 0);
    if (view == MAP_FAILED) {
        releaseFiles();
        return OpenResult::ViewFailed;
    }
    m_bytes = static_cast<uint8_t*>(view);
    return OpenResult::Opened;
}

bool ShareMapping::close()
{
    if (!isOpen())
        return true;
    const bool unmapped = ::munmap(m_bytes, RINGSHARE_AREA_SIZE) == 0;
    m_bytes = nullptr;
    const bool areaClosed = ::close(m_areaFd) == 0;
    m_areaFd = -1;
    const bool lockClosed = ::close(m_lockFd) == 0;  // drops this process's hold
    m_lockFd = -1;
    return unmapped && areaClosed && lockClosed;
}

void ShareMapping::lockContents() const
{
    // A lock that cannot be had (no lock support on the folder's file system) leaves the area
    // usable as it always was, unguarded between processes.
    if (m_areaFd >= 0)
        lockFile(m_areaFd, LOCK_EX);
}

void ShareMapping::unlockContents() const
{
    if (m_areaFd >= 0)
        lockFile(m_areaFd, LOCK_UN);
}

void ShareMapping::releaseFiles()
{
    if (m_areaFd >= 0)
        ::close(m_areaFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_areaFd = m_lockFd = -1;
}

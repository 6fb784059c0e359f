// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inistore.h"

#include "common/inifile.h"
#include "platform/codepage.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace common {

IniDocument loadIniDocument(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniDocument();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return IniDocument(platform::fileTextToUtf8(bytes.str()));
}

namespace {

[[noreturn]] void refuse(const std::string& path)
{
    throw IniWriteError("Unable to write to " + path);
}

// Holds an exclusive lock on the folder so that two processes never interleave their
// read-modify-write of files in it; released when it goes out of scope.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir) : m_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the whole file through a temporary file in the same folder and a rename, so a reader
// sees either the old or the new text, never half of it. A file without any write permission is
// read-only even for root, as the read-only attribute is on the original platform.
void replaceFile(const std::string& path, const std::string& text)
{
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0))
        refuse(path);
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        refuse(path);
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not permitted for an ordinary user: the file then belongs to the writer.
        }
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        refuse(path);
    }
}

}  // namespace

void editIniFile(const std::string& fileName, const std::function<bool(IniDocument&)>& edit)
{
    std::string path = fileName;
    std::error_code ec;
    // Edit the file a symbolic link points at, not the link.
    fs::path real = fs::weakly_canonical(path, ec);
    if (!ec)
        path = real.string();
    const std::string dir = fs::path(path).parent_path().string();
    struct stat dst {};
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
        refuse(fileName);
    FolderLock lock(dir);
    IniDocument doc = loadIniDocument(path);
    if (!edit(doc))
        return;
    try {
        replaceFile(path, doc.text());
    } catch (const IniWriteError&) {
        refuse(fileName);  // name the file as the caller knows it
    }
}

}  // namespace common

#include "common/inifile.h"

#include "common/inidocument.h"
#include "common/intparse.h"
#include "common/platformstopgap.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string g_fileName;  // empty until first use or SetIniFileName

std::string defaultFileName()
{
    return common::stopgap::appDir() + common::stopgap::programBaseName() + ".ini";
}

IniDocument loadDocument(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniDocument();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return IniDocument(common::stopgap::fileTextToUtf8(bytes.str()));
}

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

template <typename Edit>
void editFile(Edit edit)
{
    std::string path = IniFileName();
    std::error_code ec;
    // Edit the file a symbolic link points at, not the link.
    fs::path real = fs::weakly_canonical(path, ec);
    if (!ec)
        path = real.string();
    const std::string dir = fs::path(path).parent_path().string();
    struct stat dst {};
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
        refuse(IniFileName());
    FolderLock lock(dir);
    IniDocument doc = loadDocument(path);
    if (!edit(doc))
        return;
    replaceFile(path, doc.text());
}

std::string trimmedBlanks(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

namespace common {

// Decimal, or hexadecimal after "0x", "0X" or "$"; blanks around the number are allowed.
// Hexadecimal values up to FFFFFFFF wrap into the 32-bit range as colour values need.
bool parseInt(const std::string& text, int& out)
{
    std::string t = trimmedBlanks(text);
    if (t.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    int base = 10;
    if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (t.compare(i, 1, "$") == 0) {
        base = 16;
        i += 1;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base)
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        uint32_t u = static_cast<uint32_t>(v);
        out = static_cast<int>(negative ? (0u - u) : u);
        return true;
    }
    long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (s < INT_MIN || s > INT_MAX)
        return false;
    out = static_cast<int>(s);
    return true;
}

}  // namespace common

void SetIniFileName(const std::string& fileName)
{
    if (fileName.find('/') == std::string::npos)
        g_fileName = common::stopgap::systemDir() + "/" + fileName;
    else
        g_fileName = fileName;
}

std::string IniFileName()
{
    if (g_fileName.empty())
        g_fileName = defaultFileName();
    return g_fileName;
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def)
{
    return loadDocument(IniFileName()).value(section, key).value_or(def);
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value)
{
    editFile([&](IniDocument& doc) {
        doc.setValue(section, key, value);
        return true;
    });
}

int ReadIniInteger(const std::string& section, const std::string& key, int def)
{
    auto text = loadDocument(IniFileName()).value(section, key);
    int v = 0;
    return (text && common::parseInt(*text, v)) ? v : def;
}

void WriteIniInteger(const std::string& section, const std::string& key, int value)
{
    WriteIniString(section, key, std::to_string(value));
}

TColor ReadIniColor(const std::string& section, const std::string& key, TColor def)
{
    return ReadIniInteger(section, key, def);
}

void WriteIniColor(const std::string& section, const std::string& key, TColor value)
{
    WriteIniInteger(section, key, value);
}

bool ReadIniBool(const std::string& section, const std::string& key, bool def)
{
    auto text = loadDocument(IniFileName()).value(section, key);
    int v = 0;
    return (text && common::parseInt(*text, v)) ? v != 0 : def;
}

void WriteIniBool(const std::string& section, const std::string& key, bool value)
{
    WriteIniString(section, key, value ? "1" : "0");
}

void ReadIniFont(const std::string& section, const std::string& key, const FontDesc& def, FontDesc& font)
{
    std::string text = ReadIniString(section, key, FontToStr(def));
    try {
        StrToFont(text, font);
    } catch (const FontConversionError&) {
        font = def;
    }
}

void WriteIniFont(const std::string& section, const std::string& key, const FontDesc& font)
{
    WriteIniString(section, key, FontToStr(font));
}

void EraseIniSection(const std::string& section)
{
    editFile([&](IniDocument& doc) { return doc.eraseSection(section); });
}

// FIXME: interim stand-in until the platform library lands.
#include "platform/codepage.h"
#include "platform/paths.h"

#include <iconv.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {
// Invalid input bytes become '?', one per byte, and conversion goes on; the output buffer starts
// at four bytes per input byte plus eight and is cut to the bytes written.
std::string convert(std::string_view in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
            ++src;
            --srcLeft;
            *dst++ = '?';
            --dstLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}
bool utf8Mode()
{
    const char* cp = std::getenv("RINGSUITE_CODEPAGE");
    // Only the exact value UTF-8 makes both conversions pass text through unchanged; otherwise
    // GB18030 is the other side.
    return cp && std::string(cp) == "UTF-8";
}
std::string s_appDir;
}  // namespace

std::string utf8ToAnsi(std::string_view utf8)
{
    return utf8Mode() ? std::string(utf8) : convert(utf8, "GB18030", "UTF-8");
}
std::string ansiToUtf8(std::string_view ansi)
{
    return utf8Mode() ? std::string(ansi) : convert(ansi, "UTF-8", "GB18030");
}
std::string systemDir()
{
    const char* d = std::getenv("RINGSUITE_SYSDIR");
    // RINGSUITE_SYSDIR wins, else $HOME/.config/ringsuite, else /tmp/.config/ringsuite; the
    // directory is created on each call, and create_directories throws if it cannot be.
    std::string dir = d ? d : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config/ringsuite";
    std::filesystem::create_directories(dir);
    return dir;
}
void setAppDirOverride(const std::string& dir)
{
    s_appDir = dir;
}
}  // namespace platform

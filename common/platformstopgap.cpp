/*
 * Works out where the suite keeps its files and which interface language it starts in, reading
 * environment variables with fallbacks, and turns file bytes into UTF-8 text. systemDir and appDir
 * create their folders when missing and ignore any error in doing so. appDir prefers the
 * executable's own folder when it is writable, else a per-program data folder named by
 * programBaseName. systemLanguageId reduces the locale to language identifiers as Windows numbers
 * them, or 0 when none fits. fileTextToUtf8 keeps text that isValidUtf8 accepts and otherwise
 * decodes it as GB18030 with iconv.
 */
#include "common/platformstopgap.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace common::stopgap {

namespace {

// An empty variable counts as unset, so the fallback is used.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

// Tries HOME first, then the password entry of the current user, and finally /tmp.
std::string homeDir()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()))
        return pw->pw_dir;
    return "/tmp";
}

// Empty when /proc/self/exe cannot be read; programBaseName then gives "" and appDir skips the
// program's folder.
std::string executablePath()
{
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string withSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

std::string systemDir()
{
    // RINGSUITE_SYSDIR wins. Otherwise, with XDG_CONFIG_HOME unset and HOME=/home/u, the folder is
    // /home/u/.config/ringsuite. Creation errors are ignored, and the path has no trailing slash.
    std::string dir = envOr("RINGSUITE_SYSDIR", "");
    if (dir.empty())
        dir = envOr("XDG_CONFIG_HOME", homeDir() + "/.config") + "/ringsuite";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string programBaseName()
{
    return fs::path(executablePath()).stem().string();
}

std::string appDir()
{
    std::string dir = envOr("RINGSUITE_APPDIR", "");
    if (!dir.empty())
        return withSlash(dir);
    std::string exeDir = fs::path(executablePath()).parent_path().string();
    // The program's own folder is used only when this process can write to it.
    if (!exeDir.empty() && access(exeDir.c_str(), W_OK) == 0)
        return withSlash(exeDir);
    // For example, a program /usr/bin/prog in a folder it cannot write to gets
    // $HOME/.local/share/prog/.
    dir = envOr("XDG_DATA_HOME", homeDir() + "/.local/share") + "/" + programBaseName();
    std::error_code ec;
    fs::create_directories(dir, ec);
    return withSlash(dir);
}

int systemLanguageId()
{
    // atoi gives 0 for text that is not a number.
    if (const char* id = std::getenv("RINGSUITE_LANGID"); id && *id)
        return std::atoi(id);
    std::string locale;
    // Takes the first nonempty variable in the order LC_ALL, LC_MESSAGES, LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    }
    // C and POSIX count as English: 1033, whose low ten bits are 9, the value
    // qtLocaleNameForLanguage maps to en_US.
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX")
        return 1033;
    // Matched by prefix: "zh_TW.UTF-8" gives 1028, "zh_SG" falls through to 2052, and "fr_FR" ends
    // at 0.
    if (locale.rfind("zh_TW", 0) == 0 || locale.rfind("zh_HK", 0) == 0)
        return 1028;
    if (locale.rfind("zh", 0) == 0)
        return 2052;
    if (locale.rfind("en", 0) == 0)
        return 1033;
    return 0;
}

bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // All n continuation bytes must lie inside the text, so a lead byte at the very end fails.
        if (i + n >= s.size())
            return false;
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (for example "\xC0\x80" decodes to 0, which is below 0x80),
        // surrogates, and values past U+10FFFF.
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string fileTextToUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // When iconv cannot open the conversion, the bytes are returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::string out;
    std::string in(bytes);
    char* inp = in.data();
    size_t inLeft = in.size();
    char buf[4096];
    while (inLeft > 0) {
        char* outp = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, static_cast<size_t>(outp - buf));
        // E2BIG only means the 4096-byte buffer filled, so the loop drains it and goes on. Any
        // other error emits U+FFFD and skips one byte, so decoding resumes right after the bad
        // byte.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that does not decode
            ++inp;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace common::stopgap

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <strings.h>

namespace platform {

namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; every input byte that cannot be converted yields `replacement` and is skipped.
    std::string convert(std::string_view in, std::string_view replacement)
    {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            out.assign(in);
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ (invalid here) or EINVAL (cut off at the end): replace one byte, go on.
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return out;
    }

private:
    iconv_t m_cd;
};

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD"; // U+FFFD

bool ansiIsUtf8()
{
    const char* v = std::getenv("RINGSUITE_CODEPAGE");
    return v && (strcasecmp(v, "UTF-8") == 0 || strcasecmp(v, "UTF8") == 0);
}

// Valid UTF-8 passes unchanged; each invalid byte becomes U+FFFD.
std::string sanitizeUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    thread_local Converter conv("UTF-8", "UTF-8");
    return conv.convert(bytes, kReplacementUtf8);
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false; // continuation byte at the start, overlong lead 0xC0/0xC1, or > U+10FFFF
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string utf8ToGb18030(std::string_view utf8)
{
    thread_local Converter conv("GB18030", "UTF-8");
    return conv.convert(utf8, "?");
}

std::string gb18030ToUtf8(std::string_view gb18030)
{
    thread_local Converter conv("UTF-8", "GB18030");
    return conv.convert(gb18030, kReplacementUtf8);
}

std::string ansiCodePageName()
{
    return ansiIsUtf8() ? "UTF-8" : "GB18030";
}

std::string utf8ToAnsi(std::string_view utf8)
{
    return ansiIsUtf8() ? sanitizeUtf8(utf8) : utf8ToGb18030(utf8);
}

std::string ansiToUtf8(std::string_view ansi)
{
    return ansiIsUtf8() ? sanitizeUtf8(ansi) : gb18030ToUtf8(ansi);
}

std::string fileTextToUtf8(std::string_view bytes)
{
    // Editors on other systems may start a UTF-8 file with a byte-order mark; it is not text.
    if (bytes.starts_with("\xEF\xBB\xBF") && isValidUtf8(bytes))
        bytes.remove_prefix(3);
    return isValidUtf8(bytes) ? std::string(bytes) : gb18030ToUtf8(bytes);
}

} // namespace platform

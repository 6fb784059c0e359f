// SPDX-License-Identifier: GPL-3.0-or-later
// dtmfcode: turns a code typed by ringdesk (keyed digits with encoding on) back into the digits, or
// makes a code, so that the author of a receiving program can check an implementation of the
// reversal. The rules are written out in ringdesk/core/encodestr.h.
//
//   dtmfcode decode CODE [YYYY-MM-DD]   the digits (on the given day, else today)
//   dtmfcode encode DIGITS              a code made now
#include "ringdesk/core/encodestr.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* const kUsage = "usage: dtmfcode decode CODE [YYYY-MM-DD]\n       dtmfcode encode DIGITS\n"
                           "       dtmfcode --help | --version\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

std::int64_t today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return encodestr::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("dtmfcode " RINGSUITE_VERSION "\nLicense " RINGSUITE_LICENSE);
        return 0;
    }
    if (argc < 3)
        return usage();
    if (std::strcmp(argv[1], "encode") == 0 && argc == 3) {
        const auto code = EncodeDtmf(argv[2]);
        if (!code) {
            std::fprintf(stderr, "dtmfcode: only 1 to 15 digits 0-9 can be encoded\n");
            return 1;
        }
        std::printf("%s\n", code->c_str());
        return 0;
    }
    if (std::strcmp(argv[1], "decode") == 0 && (argc == 3 || argc == 4)) {
        std::int64_t day = today();
        if (argc == 4) {
            int y = 0, m = 0, d = 0;
            if (std::sscanf(argv[3], "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31) {
                std::fprintf(stderr, "dtmfcode: the day is written YYYY-MM-DD\n");
                return 2;
            }
            day = encodestr::dayNumber(y, m, d);
        }
        const auto digits = DecodeDtmf(argv[2], day);
        if (!digits) {
            std::fprintf(stderr, "dtmfcode: not a code\n");
            return 1;
        }
        std::printf("%s\n", digits->c_str());
        return 0;
    }
    return usage();
}

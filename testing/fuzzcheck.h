// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fuzz target's own checks: a failed one names itself and aborts, which the fuzzer reports as a
// crash with the input that caused it.
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

[[noreturn]] inline void failed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzzcheck

#define check(condition) ((condition) ? (void)0 : fuzzcheck::failed(#condition, __FILE__, __LINE__))

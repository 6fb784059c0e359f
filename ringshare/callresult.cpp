// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/callresult.h"

#include "ringshare/ringshare.h"

#include <algorithm>
#include <cstring>

namespace callresult {

namespace {
// Plain arrays: thread_local objects with destructors would tie the thread's exit to this
// library, which a program may unload.
thread_local char t_text[RINGSHARE_TEXT_MAX + 1];
thread_local char t_error[256];
}  // namespace

const char* text(std::string_view value)
{
    const std::size_t n = std::min<std::size_t>(value.size(), RINGSHARE_TEXT_MAX);
    std::memcpy(t_text, value.data(), n);
    t_text[n] = '\0';
    return t_text;
}

void clearLastError()
{
    t_error[0] = '\0';
}

void setLastError(std::string_view message)
{
    const std::size_t n = std::min(message.size(), sizeof t_error - 1);
    std::memcpy(t_error, message.data(), n);
    t_error[n] = '\0';
}

const char* lastError()
{
    return t_error;
}

}  // namespace callresult

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// What an exported function hands back besides its plain result: text in a buffer owned by the
// library, and the reason of the last failure. Both belong to the calling thread.
namespace callresult {

// Copies text (at most 20 bytes plus the zero) into the thread's text buffer and returns it.
const char* text(std::string_view value);

void clearLastError();
void setLastError(std::string_view message);
const char* lastError();

}  // namespace callresult

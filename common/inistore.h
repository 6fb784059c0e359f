// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/inidocument.h"

#include <functional>
#include <string>

// Whole-file access for INI-form files (settings and language files): read as UTF-8 when valid,
// else as GB18030; written as UTF-8.
namespace common {

// The file's text, or an empty document when it cannot be read.
IniDocument loadIniDocument(const std::string& path);

// Reads the file, lets `edit` change it and, when `edit` answers true, replaces the file as a
// whole (temporary file and rename in the same folder, keeping the file's mode). Writers in the
// same folder are serialised. Throws IniWriteError("Unable to write to <file>") when refused;
// the file is then left as it was.
void editIniFile(const std::string& path, const std::function<bool(IniDocument&)>& edit);

}  // namespace common

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Compacts the embedded database file: a compact copy is written next to it ("~CP…" in the same
// folder, so that the replacement is one rename and never leaves a half-copied database), then it
// replaces the file. No connection may hold the file meanwhile. SQLite files carry no password, so
// the password is accepted for the call's shape and otherwise unused. Silent: false on any failure,
// and the original file is then left untouched.
bool CompactAccessFile(const QString& file, const QString& password = QString());

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Starting ringdesk at desktop log-in: an entry in the user's XDG autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart) that runs this executable.
QString autostartEntryPath();

// Writes (on) or removes (off) the entry. False with `error` set when the folder or file cannot be
// written or removed; removing an entry that is not there succeeds.
bool setAutostart(bool on, const QString& executable, QString& error);

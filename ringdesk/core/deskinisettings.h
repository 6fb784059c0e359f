// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The client's own keys in its settings file, each with its default; read anew on every call.
namespace deskini {

inline constexpr const char* kSection = "System";

bool useSocket();             // "UseSocket" (no): calls come from ringwatch over TCP, not from a box
bool autoConnServer();        // "AutoConnServer" (no): connect to the service at start-up
int checkConnectInterval();   // "CheckConnectInterval" (60): seconds between link checks; <= 0 none
QString socketAddress();      // "SocketAddress" ("127.0.0.1"): the service's host
int socketPort();             // "SocketPort" (3825): the service's port

// "显示来电时间" in the settings section of the State table's language: the seconds the main window
// stays up after a call, overriding fallback (the State table's value) when present.
int showTeleNoSeconds(const QString& settingsSection, int fallback);

}  // namespace deskini

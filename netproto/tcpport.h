// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The service's TCP port, as every program of the suite knows it.
namespace netproto {

inline constexpr int kDefaultPort = 3825;

// Whether n names a TCP port a server can listen on (0 is no port: it would pick one at random).
constexpr bool isTcpPort(qint64 n)
{
    return n >= 1 && n <= 65535;
}

}  // namespace netproto

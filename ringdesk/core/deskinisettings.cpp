// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/deskinisettings.h"

#include "common/inifile.h"
#include "netproto/tcpport.h"

namespace deskini {

bool useSocket()
{
    // A missing key gives the default false, so without it the client takes its calls from a box
    // and does not connect to the service at start-up.
    return ReadIniBool(kSection, "UseSocket", false);
}

bool autoConnServer()
{
    return ReadIniBool(kSection, "AutoConnServer", false);
}

int checkConnectInterval()
{
    return ReadIniInteger(kSection, "CheckConnectInterval", 60);
}

QString socketAddress()
{
    return QString::fromStdString(ReadIniString(kSection, "SocketAddress", "127.0.0.1"));
}

int socketPort()
{
    return ReadIniInteger(kSection, "SocketPort", netproto::kDefaultPort);
}

int showTeleNoSeconds(const QString& settingsSection, int fallback)
{
    // Unlike the other readers, this one looks in the section the caller passes rather than
    // kSection, and converts that name to a std::string for the settings reader.
    return ReadIniInteger(settingsSection.toStdString(), "显示来电时间", fallback);
}

}  // namespace deskini

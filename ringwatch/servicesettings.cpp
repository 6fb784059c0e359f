// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/servicesettings.h"

#include "common/inifile.h"
#include "netproto/clientcommand.h"
#include "netproto/tcpport.h"

ServiceSettings ServiceSettings::read()
{
    ServiceSettings s;
    // Each read passes the current default, so a missing key keeps it.
    s.openComportAuto = ReadIniBool(kSection, "OpenComportAuto", s.openComportAuto);
    s.useSocket = ReadIniBool(kSection, "UseSocket", s.useSocket);
    s.sendNoAuto = ReadIniBool(kSection, "SendNoAuto", s.sendNoAuto);
    // SocketPort is kept as the stored text; socketPortNumber checks it.
    s.socketPort = QString::fromStdString(ReadIniString(kSection, "SocketPort", s.socketPort.toStdString()));
    s.clientAddress =
        QString::fromStdString(ReadIniString(kSection, "ClientAddress", s.clientAddress.toStdString()));
    s.ncidPort = ReadIniInteger(kSection, "NcidPort", s.ncidPort);
    s.ncidLineId = QString::fromStdString(ReadIniString(kSection, "NcidLineId", s.ncidLineId.toStdString()));
    return s;
}

void ServiceSettings::write() const
{
    WriteIniBool(kSection, "OpenComportAuto", openComportAuto);
    WriteIniBool(kSection, "UseSocket", useSocket);
    WriteIniBool(kSection, "SendNoAuto", sendNoAuto);
    WriteIniString(kSection, "SocketPort", socketPort.toStdString());
    WriteIniString(kSection, "ClientAddress", clientAddress.toStdString());
    WriteIniInteger(kSection, "NcidPort", ncidPort);
    WriteIniString(kSection, "NcidLineId", ncidLineId.toStdString());
}

int ServiceSettings::socketPortNumber(int def) const
{
    int n = 0;
    // Trimmed, parsed as decimal, then checked for 1..65535: " 8080 " gives 8080, while "0" or
    // "abc" give def.
    if (!parseDecimal(socketPort.trimmed(), n) || !netproto::isTcpPort(n)) {
        return def;
    }
    return n;
}

QString ServiceSettings::readClientAddress()
{
    // A missing key gives an empty string here, not a struct default.
    return QString::fromStdString(ReadIniString(kSection, "ClientAddress", ""));
}

int ServiceSettings::readSocketPort(int def)
{
    // The same key that read() takes as text is read here as an integer.
    return ReadIniInteger(kSection, "SocketPort", def);
}

void ServiceSettings::writeSocketPort(int port)
{
    // Written as an integer; read() then sees its decimal text.
    WriteIniInteger(kSection, "SocketPort", port);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "netproto/tcpport.h"

#include <QString>

// The service's settings file and the keys of its section "System", with their defaults.
struct ServiceSettings {
    static constexpr const char* kFileName = "ZozoVovoro.ini";  // bare: lives in the system folder
    static constexpr const char* kSection = "System";

    bool openComportAuto = false;                 // "OpenComportAuto": open the box port at start-up
    bool useSocket = true;                        // "UseSocket": start the TCP server at start-up
    bool sendNoAuto = true;                       // "SendNoAuto": announce numbers, not only "Call " + n
    QString socketPort = QString::number(netproto::kDefaultPort);  // "SocketPort", kept as the text stored
    QString clientAddress;                        // "ClientAddress": allowed clients, ";"-separated
    int ncidPort = 0;                             // "NcidPort": the Network Caller ID port, 0 = off
    QString ncidLineId = QStringLiteral("-");     // "NcidLineId": the line those clients see

    // From the settings file in use (SetIniFileName); missing keys keep their defaults.
    static ServiceSettings read();
    // Writes all seven keys; throws IniWriteError when the file cannot be written.
    void write() const;

    // The TCP port the "SocketPort" text names, or def when it names none (not 1..65535).
    int socketPortNumber(int def) const;

    // Single keys read and written anew when the server (re)starts or changes its port.
    static QString readClientAddress();     // "ClientAddress", empty
    static int readSocketPort(int def);     // "SocketPort" as an integer, def when absent or not one
    static void writeSocketPort(int port);  // throws IniWriteError when the file cannot be written
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The command line of ringdesk.
struct RingdeskOptions {
    bool help = false;
    bool version = false;
    QString autostart;  // --autostart on|off: "on" or "off", empty when not given
    QString appDir;  // --appdir DIR
    QString error;   // a usage error, shown with the help text
    static constexpr int kUsageExit = 2;
};

RingdeskOptions parseRingdeskOptions(const QStringList& arguments);
QString ringdeskHelpText();

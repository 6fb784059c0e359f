#pragma once

#include <QString>
#include <QStringList>

// The command line of ringdesk.
struct RingdeskOptions {
    bool help = false;
    QString appDir;  // --appdir DIR
    QString error;   // a usage error, shown with the help text
    static constexpr int kUsageExit = 2;
};

RingdeskOptions parseRingdeskOptions(const QStringList& arguments);
QString ringdeskHelpText();

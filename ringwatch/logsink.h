// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the service's log lines go: the main window's memo, or standard output when headless.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void addLine(const QString& line) = 0;
};

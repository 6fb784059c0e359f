// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/logsink.h"

#include <cstdio>

// The headless service's log: one line at a time on a stream, flushed at once so that a reader
// on a pipe (journald, a script) sees each line as it happens.
class StdoutLog : public LogSink {
public:
    explicit StdoutLog(std::FILE* stream = stdout) : m_stream(stream) {}
    void addLine(const QString& line) override;

private:
    std::FILE* m_stream;
};

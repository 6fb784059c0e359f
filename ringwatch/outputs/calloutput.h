// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/announcedcall.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A call on its way to the outputs: what the box said, the line it came in on and its JSON message
// (written once, in the dispatcher).
struct OutputCall {
    AnnouncedCall call;
    QString line;
    QByteArray json;
};

// Where an output's log lines go; callable from any thread.
using OutputLog = std::function<void(const QString&)>;

// One place a call is handed to (a program, a broker, a web hook). deliver() runs on the outputs'
// worker thread and must return at once: anything slow happens asynchronously.
class CallOutput {
public:
    virtual ~CallOutput() = default;
    virtual void deliver(const OutputCall& call) = 0;
};

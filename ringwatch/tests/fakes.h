// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/boxcontrol.h"
#include "ringwatch/callqueue.h"
#include "ringwatch/logsink.h"

#include <QStringList>

#include <functional>
#include <vector>

// A shared call area in memory.
class FakeCallQueue : public CallQueue {
public:
    // Calls are held in arrival order. An index into this vector is the index the CallQueue
    // methods take.
    std::vector<QueuedCall> calls;
    QString dialNo;
    qint32 handle = 0;
    bool socketState = false;
    int socketPort = 0;
    std::function<void()> onRemove;  // runs after each removal

    int count() const override { return static_cast<int>(calls.size()); }
    // Out-of-range indexes, including negative ones, give nullopt instead of touching the vector.
    std::optional<QueuedCall> read(int index) const override
    {
        if (index < 0 || index >= count()) {
            return std::nullopt;
        }
        return calls[static_cast<size_t>(index)];
    }
    // Returns false for an out-of-range index. In that case nothing is erased and onRemove does
    // not run.
    bool remove(int index) override
    {
        if (index < 0 || index >= count()) {
            return false;
        }
        calls.erase(calls.begin() + index);
        if (onRemove) {
            onRemove();
        }
        return true;
    }
    void clear() override { calls.clear(); }
    void add(const QString& number, const QDateTime& time) override { calls.push_back({number, time}); }
    QString dialNumber() const override { return dialNo; }
    void setDialNumber(const QString& number) override { dialNo = number; }
    qint32 serverHandle() const override { return handle; }
    void setSocketState(bool listening) override { socketState = listening; }
    void setSocketPort(int port) override { socketPort = port; }

    // Gives just the numbers in queue order, for comparing with a QStringList in one check.
    QStringList numbers() const
    {
        QStringList list;
        for (const QueuedCall& c : calls) {
            list << c.number;
        }
        return list;
    }
};

// A box session that records what it was asked.
class FakeBoxControl : public BoxControl {
public:
    // The defaults make every command succeed. A test flips a flag to force a failure.
    QString port = QStringLiteral("COM1");
    bool serialOpen = false;
    bool openSucceeds = true;
    bool dialSucceeds = true;
    bool portChangeSucceeds = true;
    QString version = QStringLiteral("V1.0");
    QStringList dialled;
    int storedCallChecks = 0;

    QString portName() const override { return port; }
    bool isSerialOpen() const override { return serialOpen; }
    // serialOpen follows openSucceeds, so a failed open also leaves the port marked closed.
    bool open() override
    {
        serialOpen = openSucceeds;
        return openSucceeds;
    }
    void checkStoredCalls() override { ++storedCallChecks; }
    void closeSerial() override { serialOpen = false; }
    // Every number is recorded, even when the dial is set to fail.
    bool dialNumber(const QString& number) override
    {
        dialled << number;
        return dialSucceeds;
    }
    // On failure the old port name is kept, the same as a refused change on a real box.
    bool setPortName(const QString& name) override
    {
        if (portChangeSucceeds) {
            port = name;
        }
        return portChangeSucceeds;
    }
    QString showBoxVersion() override { return version; }
};

class RecordingLog : public LogSink {
public:
    QStringList lines;
    // Keeps every line in order, so a test can compare the whole log.
    void addLine(const QString& line) override { lines << line; }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/outputs/calloutput.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;
struct OutputSettings;

// Hands each announced call to the configured outputs on a thread of their own, so that a slow
// program, broker or web server never holds up the service's thread. dispatch() only posts the
// call; log lines of the outputs come back to the thread that owns the dispatcher.
class OutputDispatcher : public QObject {
    Q_OBJECT
public:
    // Makes one output; runs on the outputs' thread, so that the output's objects live there.
    using Factory = std::function<std::unique_ptr<CallOutput>(const OutputLog& log)>;

    explicit OutputDispatcher(QObject* parent = nullptr);
    ~OutputDispatcher() override;

    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // Starts the thread with these outputs (none: no thread, dispatch does nothing). Stops first.
    void start(std::vector<Factory> factories, const QString& line);
    // The outputs the settings switch on.
    void start(const OutputSettings& settings, const QString& line);
    // Ends the outputs on their thread and the thread; safe to call twice.
    void stop();
    bool active() const { return m_thread != nullptr; }

    void dispatch(const AnnouncedCall& call);

private:
    void logLine(const QString& line);

    std::function<void(const QString&)> m_log;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;  // lives on m_thread; deliveries run in its thread
    std::shared_ptr<std::vector<std::unique_ptr<CallOutput>>> m_outputs;
    QString m_line;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/outputs/outputdispatcher.h"

#include "ringwatch/outputs/callmessage.h"
#include "ringwatch/outputs/mqttoutput.h"
#include "ringwatch/outputs/outputsettings.h"
#include "ringwatch/outputs/programoutput.h"
#include "ringwatch/outputs/webhookoutput.h"

#include <QPointer>
#include <QThread>

OutputDispatcher::OutputDispatcher(QObject* parent) : QObject(parent) {}

OutputDispatcher::~OutputDispatcher()
{
    // Joins the thread and ends the outputs before the members they use go away.
    stop();
}

void OutputDispatcher::start(std::vector<Factory> factories, const QString& line)
{
    stop();
    // With no factories, m_thread stays null, so dispatch() returns at once.
    if (factories.empty())
        return;
    m_line = line;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("outputs"));
    // Has no parent so it can be moved to the thread and deleted there in stop().
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    // Shared so that queued delivery lambdas keep the vector alive even after stop() resets
    // m_outputs.
    m_outputs = std::make_shared<std::vector<std::unique_ptr<CallOutput>>>();
    QPointer<OutputDispatcher> self(this);
    // The log can be called from the outputs' thread after the dispatcher is gone. The QPointer is
    // checked before posting and again when the posted call runs on the owner's thread.
    const OutputLog log = [self](const QString& text) {
        if (self)
            QMetaObject::invokeMethod(self, [self, text] { if (self) self->logLine(text); }, Qt::QueuedConnection);
    };
    // Created once at start-up, where waiting for the thread costs nothing.
    QMetaObject::invokeMethod(
        m_context,
        [outputs = m_outputs, factories = std::move(factories), log] {
            for (const Factory& make : factories) {
                // A factory that returns null adds no output.
                if (auto output = make(log))
                    outputs->push_back(std::move(output));
            }
        },
        Qt::BlockingQueuedConnection);
}

void OutputDispatcher::start(const OutputSettings& s, const QString& line)
{
    std::vector<Factory> factories;
    if (!s.programs.isEmpty()) {
        // Seconds become milliseconds here, for example 10 s becomes 10000 ms.
        const ProgramOutput::Limits limits{s.maxRunning, s.programTimeoutSec * 1000, s.programQueueLimit};
        factories.push_back([commands = s.programs, limits](const OutputLog& log) {
            return std::make_unique<ProgramOutput>(commands, limits, log);
        });
    }
    if (!s.mqttHost.isEmpty()) {
        // The config is worked out now and captured by value, so the factory reads no settings on
        // the other thread.
        factories.push_back([config = MqttOutput::Config::from(s, line)](const OutputLog& log) {
            return std::make_unique<MqttOutput>(config, log);
        });
    }
    if (!s.webhookUrl.isEmpty()) {
        factories.push_back([config = WebhookOutput::Config::from(s)](const OutputLog& log) {
            return std::make_unique<WebhookOutput>(config, log);
        });
    }
    start(std::move(factories), line);
}

void OutputDispatcher::stop()
{
    if (!m_thread)
        return;
    // The outputs' objects are ended on their own thread.
    QMetaObject::invokeMethod(
        m_context, [outputs = m_outputs] { outputs->clear(); }, Qt::BlockingQueuedConnection);
    // Outputs are cleared first, while the thread's event loop still runs their destructors, such
    // as ProgramOutput killing its programs. Only then is the context deleted, on its own thread.
    QMetaObject::invokeMethod(m_context, [ctx = m_context] { delete ctx; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // quit() only ends the event loop; wait() blocks until the thread has finished before it is
    // deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_context = nullptr;
    m_outputs.reset();
}

void OutputDispatcher::dispatch(const AnnouncedCall& call)
{
    if (!m_thread)
        return;
    // The JSON is built once on the caller's thread, and every output gets the same bytes.
    OutputCall out{call, m_line, callmessage::json(call, m_line)};
    // Queued, so dispatch() does not wait. Calls reach the outputs in the order they were
    // dispatched.
    QMetaObject::invokeMethod(
        m_context,
        [outputs = m_outputs, out = std::move(out)] {
            for (const auto& output : *outputs)
                output->deliver(out);
        },
        Qt::QueuedConnection);
}

void OutputDispatcher::logLine(const QString& line)
{
    // Without setLog, the outputs' log lines are dropped.
    if (m_log)
        m_log(line);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/features/statistics/callstatistics.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class SqlDialect;

// Counts the top callers of a range on a connection and thread of its own, so that the grouping of
// every number in the range (the longest of the statistics' statements) runs while the rest is
// counted and charted on the desk's connection. The connection opens in the background as soon as
// this object exists and stays open with it.
class BackgroundTopCallers {
public:
    BackgroundTopCallers(const ConnectionSettings& settings, const SqlDialect& dialect);
    // Waits for a count under way, then closes the connection.
    ~BackgroundTopCallers();

    // Begins counting the days from … to (both included).
    void start(const QDate& from, const QDate& to);
    // The callers of the range last started, once counted; nothing when the own connection or its
    // statement failed (the caller then counts them itself, and learns the reason if there is one).
    std::optional<QVector<TopCaller>> wait();

private:
    void run();

    const ConnectionSettings m_settings;
    const SqlDialect& m_dialect;
    const QString m_connectionName;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QDate m_from, m_to;
    bool m_asked = false;  // a range waits to be counted
    bool m_busy = false;   // it is being counted
    bool m_stop = false;
    std::optional<QVector<TopCaller>> m_result;
    std::thread m_thread;  // last: it starts when everything above exists
};

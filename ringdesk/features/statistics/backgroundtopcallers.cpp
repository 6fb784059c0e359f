// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/backgroundtopcallers.h"

#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/statistics/callstatisticsstore.h"

#include <QSqlDatabase>

#include <atomic>
#include <utility>

namespace {

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("statistics-top-callers-%1").arg(next++);
}

}  // namespace

BackgroundTopCallers::BackgroundTopCallers(const ConnectionSettings& settings, const SqlDialect& dialect)
    : m_settings(settings), m_dialect(dialect), m_connectionName(uniqueConnectionName()),
      m_thread([this] { run(); })
{
}

BackgroundTopCallers::~BackgroundTopCallers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundTopCallers::start(const QDate& from, const QDate& to)
{
    {
        std::lock_guard lock(m_mutex);
        m_from = from;
        m_to = to;
        m_asked = true;
        m_result.reset();
    }
    m_changed.notify_all();
}

std::optional<QVector<TopCaller>> BackgroundTopCallers::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_asked && !m_busy; });
    return std::exchange(m_result, std::nullopt);
}

// A connection belongs to the thread that opened it: this one opens, uses and removes its own. It
// opens at once, before the first range is asked for, and again after a failed count (the server may
// have ended the session).
void BackgroundTopCallers::run()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
        m_settings.applyTo(db);
        const auto ready = [&] {
            if (db.isOpen())
                return true;
            if (!db.open())
                return false;
            m_dialect.prepareSession(db);
            return true;
        };
        ready();
        const CallStatisticsStore store(db, m_dialect);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_asked; });
            if (m_stop)
                break;
            const QDate from = m_from, to = m_to;
            m_asked = false;
            m_busy = true;
            lock.unlock();
            QVector<TopCaller> callers;
            const bool counted = ready() && store.countTopCallers(from, to, &callers);
            if (!counted)
                db.close();
            lock.lock();
            m_busy = false;
            // A newer range asked for meanwhile replaces this answer.
            if (counted && !m_asked)
                m_result = std::move(callers);
            m_changed.notify_all();
        }
        lock.unlock();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

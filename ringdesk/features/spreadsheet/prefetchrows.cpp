// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/prefetchrows.h"

namespace sheets {

// The thread starts in the initializer list, so reading begins at once, before the first next().
PrefetchRows::PrefetchRows(RowSource& source) : m_source(source), m_thread([this] { run(); }) {}

PrefetchRows::~PrefetchRows()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PrefetchRows::run()
{
    for (;;) {
        QVector<SheetRow> chunk;
        chunk.reserve(kRowsPerChunk);
        SheetRow row;
        // A chunk shorter than kRowsPerChunk means the source returned false, either at its end or
        // on an error.
        while (chunk.size() < kRowsPerChunk && m_source.next(row))
            chunk.append(std::move(row));
        const bool ended = chunk.size() < kRowsPerChunk;
        std::unique_lock lock(m_mutex);
        // Waits while kChunksAhead chunks are queued, so at most 8 × 500 rows sit ahead of the
        // caller; the destructor's stop also wakes this wait.
        m_changed.wait(lock, [this] { return m_stop || m_chunks.size() < kChunksAhead; });
        if (m_stop)
            return;
        if (!chunk.isEmpty())
            m_chunks.push_back(std::move(chunk));
        if (ended) {
            m_ended = true;
            // The error is copied under the lock, so error() answers without the caller's thread
            // touching the source.
            m_error = m_source.error();
        }
        lock.unlock();
        m_changed.notify_all();
        if (ended)
            return;
    }
}

bool PrefetchRows::next(SheetRow& row)
{
    while (m_index >= m_current.size()) {
        std::unique_lock lock(m_mutex);
        // False only once the queue is empty and the reader has ended; a notify here wakes a
        // reader waiting for room.
        m_changed.wait(lock, [this] { return !m_chunks.empty() || m_ended; });
        if (m_chunks.empty())
            return false;
        m_current = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_index = 0;
        lock.unlock();
        m_changed.notify_all();
    }
    row = m_current[m_index++];
    return true;
}

QString PrefetchRows::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

}  // namespace sheets

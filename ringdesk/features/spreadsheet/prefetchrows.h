// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Reads another row source on a thread of its own, some rows ahead of the caller, so that unpacking
// and parsing a workbook overlaps with writing its records to the database. The source is used by
// that thread alone from construction to destruction.
namespace sheets {

class PrefetchRows : public RowSource {
public:
    explicit PrefetchRows(RowSource& source);
    // Stops the reading thread (also half-way, after a cancel) and waits for it.
    ~PrefetchRows() override;

    bool next(SheetRow& row) override;
    QString error() const override;

private:
    void run();

    static constexpr int kRowsPerChunk = 500;
    static constexpr size_t kChunksAhead = 8;

    RowSource& m_source;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QVector<SheetRow>> m_chunks;  // read, not handed over yet
    bool m_ended = false;                    // the source has no more rows
    bool m_stop = false;                     // the caller wants no more rows
    QString m_error;
    QVector<SheetRow> m_current;  // the caller's chunk
    qsizetype m_index = 0;
    std::thread m_thread;  // last: it starts when everything above exists
};

}  // namespace sheets

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/statistics/callstatistics.h"

#include <QSqlDatabase>

class SqlDialect;

// Counts the calls of a range of days in the database (grouped there, never read row by row). The
// first count on a database sets up the hourly counts (HourlyCallCounts) and so takes longer.
class CallStatisticsStore {
public:
    CallStatisticsStore(QSqlDatabase db, const SqlDialect& dialect);

    // The figures of the days from … to (both included); false with the reason when a statement fails.
    bool compute(const QDate& from, const QDate& to, CallStatistics* out, QString* error = nullptr) const;
    // compute in two parts, for callers that count the top callers elsewhere meanwhile: everything
    // but the top callers (out starts afresh), and the top callers alone.
    bool countAllButTopCallers(const QDate& from, const QDate& to, CallStatistics* out,
                               QString* error = nullptr) const;
    bool countTopCallers(const QDate& from, const QDate& to, QVector<TopCaller>* out,
                         QString* error = nullptr) const;

    static constexpr int kTopCallers = 20;

    // Bound date-time texts: from the first day's 00:00 up to (without) the day after the last.
    struct Bounds {
        QString from, to;
    };

private:
    static Bounds boundsOf(const QDate& from, const QDate& to);
    bool countPeople(const Bounds& range, CallStatistics* out, QString* error) const;
    QString inRange(const QString& alias) const;

    QSqlDatabase m_db;
    const SqlDialect& m_d;
};

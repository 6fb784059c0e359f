// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/statistics/callstatistics.h"

#include <QSqlDatabase>
#include <QStringList>

class SqlDialect;

// Calls per day and hour of the call log, kept as calls are written: CallsPerHour(Day, Hour, Calls,
// Handled, Known), where Known counts the calls whose linked contact exists. Triggers on Logs and
// Users keep it whoever writes (this desk, another desk, an import, an older desk on the same
// server), so reading a month is a few hundred rows instead of a grouping over every call.
class HourlyCallCounts {
public:
    HourlyCallCounts(QSqlDatabase db, const SqlDialect& dialect);

    // Creates the table and triggers when missing and then counts the calls already stored, in one
    // transaction; nothing to do when they exist.
    bool ensure(QString* error = nullptr);
    // Whether the table and this version's triggers are there (ensure has nothing to do).
    bool isCurrent() const;
    // Adds the days from … to (both included) to the totals, hours and days of out.
    bool read(const QDate& from, const QDate& to, CallStatistics* out, QString* error = nullptr) const;

    static constexpr const char* kTable = "CallsPerHour";

private:
    bool exists() const;
    QStringList retiredTriggerStatements() const;
    bool lockAgainstOtherWriters(QString* error);
    QStringList createStatements() const;
    QStringList sqliteTriggers() const;
    QStringList postgresTriggers() const;
    QString fillStatement() const;

    QSqlDatabase m_db;
    const SqlDialect& m_d;
};

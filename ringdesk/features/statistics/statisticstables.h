// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/statistics/callstatistics.h"

#include <QStringList>

// The statistics as tables for the spreadsheet export: one row per day, per hour, per caller or per
// person, with the titles the window shows.
struct StatisticsTable {
    QVector<sheets::Field> fields;
    sheets::Grid grid;
    QVector<QVector<QVariant>> rows;
};

// titles: day, calls.  Every day of the range, also those without calls.
StatisticsTable dayTable(const CallStatistics& s, const QStringList& titles);
// titles: hour, calls.
StatisticsTable hourTable(const CallStatistics& s, const QStringList& titles);
// titles: number, name, company, calls.
StatisticsTable topCallerTable(const CallStatistics& s, const QStringList& titles);
// titles: name, calls, handled.
StatisticsTable personTable(const QVector<PersonCount>& people, const QStringList& titles);

// Writes the table to a workbook or text file (by the name's extension).
sheets::ExportOutcome exportTable(const StatisticsTable& table, const QString& path);

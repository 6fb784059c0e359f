// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>

#include <array>

// What the statistics window shows for a range of days: every figure is counted by the database.
struct TopCaller {
    QString number;
    int calls = 0;
    QString lastCallId;  // the newest call of the number in the range
    QString contactId;   // the linked contact, empty when there is none
    QString name;
    QString company;
};

struct PersonCount {
    QString name;
    int calls = 0;
    int handled = 0;
};

struct CallStatistics {
    QDate from, to;  // both days included
    int total = 0;
    int handled = 0;
    int known = 0;  // calls linked to a contact that still exists
    std::array<int, 24> perHour{};
    QMap<QDate, int> perDay;  // only days with calls
    QVector<TopCaller> topCallers;  // most calls first
    QVector<PersonCount> operators;  // Operater: who handled the calls
    QVector<PersonCount> recorders;  // Recorder: who took the callers' feedback

    int notHandled() const { return total - handled; }
    int unknown() const { return total - known; }
};

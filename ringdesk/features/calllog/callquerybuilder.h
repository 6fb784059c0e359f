// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/callquerycondition.h"
#include "ringdesk/core/sqldialect.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The conditions of the call-log query: built from the query boxes or from how the window was
// opened. Field names come only from the fixed list below; every text typed by the user is bound.
namespace calllog {

struct QueryField {
    int tag;
    const char* field;
    const char* caption;  // the label's default caption
};
// The query boxes in the side panel's order (tag, field, label).
const QList<QueryField>& queryFields();
// Every column of the call view, for searches handed in from outside.
const QStringList& viewColumns();
bool isTextColumn(const QString& field);

struct Built {
    bool ok = true;
    SqlDialect::Condition condition;  // sql empty: every call
    QString text;                     // the condition for people (reports), values as typed
    QString error;                    // why nothing is run (a time that does not parse)
};

// The compound query: (field, text) of every box in panel order. The time box holds a day
// ("yyyy-mm-dd": the whole day) or an exact time (longer than 10 characters); every other box with
// text adds "field LIKE text" with '%' as the user's wildcard.
Built compoundCondition(const SqlDialect& dialect, const QList<QPair<QString, QString>>& boxes);

// The condition the window is opened with.
SqlDialect::Condition openingCondition(const SqlDialect& dialect, const CallQueryCondition& opening,
                                       const QDate& today);

// The opening condition for people, as Built::text.
QString openingText(const CallQueryCondition& opening, const QDate& today);

// The whole day: from its first second up to (not including) the next day.
SqlDialect::Condition dayCondition(const SqlDialect& dialect, const QDate& day, const QString& prefix);

}  // namespace calllog

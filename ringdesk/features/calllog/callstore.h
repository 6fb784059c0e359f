// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <QHash>
#include <QString>
#include <QVariant>

// What the call-log query window writes: deletes of calls and the caller saved into the contact book.
namespace calllog {

struct Outcome {
    bool ok = false;
    int rows = 0;       // rows affected
    QVariant key;       // the contact's key after a save
    QString statement;  // for messages
    QString error;
};

Outcome deleteCall(const QString& connection, const SqlDialect& d, const QVariant& id);
// The newest call (highest ID) the view shows under this condition: key holds it, null when none.
Outcome newestShown(const QString& connection, const SqlDialect& d, const QString& source,
                    const SqlDialect::Condition& condition);
// The calls the view showed under this condition, in one statement: those up to newestId, so that
// calls stored since (IDs only grow) stay. rows says how many went.
Outcome deleteShown(const QString& connection, const SqlDialect& d, const QString& source,
                    const SqlDialect::Condition& condition, const QVariant& newestId);

// The contact columns the save writes, in order.
const QStringList& savedContactFields();
// Updates the contact uid when it is not empty, else inserts a new contact created now; the call's
// number goes into an empty Tele1 first (`values` shows it). A new contact is linked to the call
// (its UserID), so the call shows its contact from now on and a second save updates it.
Outcome saveCaller(const QString& connection, const SqlDialect& d, QHash<QString, QString>& values,
                   const QVariant& uid, const QVariant& callId, const QString& callNumber,
                   const QDateTime& now);

}  // namespace calllog

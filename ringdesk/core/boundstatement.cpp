// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/boundstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool runBoundStatement(const QSqlDatabase& db, const QString& statement,
                       const QList<QPair<QString, QVariant>>& values, QString* error)
{
    QSqlQuery q(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(statement);
    } else if (q.prepare(statement)) {
        for (const auto& v : values)
            q.bindValue(v.first, v.second);
        ok = q.exec();
    }
    // A failed prepare also arrives here with ok false, so its error text is reported the same way
    // as a failed exec. error may be null.
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

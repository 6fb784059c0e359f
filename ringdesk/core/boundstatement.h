// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSqlDatabase;

// Runs one statement on the connection with its named values bound; false with the driver's text in
// *error. A statement without values runs unprepared: PostgreSQL prepares no DDL.
bool runBoundStatement(const QSqlDatabase& db, const QString& statement,
                       const QList<QPair<QString, QVariant>>& values, QString* error);

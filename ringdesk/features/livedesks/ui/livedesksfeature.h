// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

#include <QHash>
#include <QStringList>

// Desks on one PostgreSQL database follow each other's writes: the main window's call lists refresh
// when another desk writes a call, the calls another desk works on carry its operator's name
// ("正在处理"), and a desk that lost the server says so and reloads once back.
class LiveDesksFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("livedesks"); }
    void install(DeskFeatureContext& context) override;
};

// The log lines of a lost and a regained server connection.
QString connectionLostText();
QString reconnectedText();
// "<names> 正在处理" for each call other desks work on, by call ID.
QHash<QString, QString> callWorkerTexts(const QHash<int, QStringList>& others);

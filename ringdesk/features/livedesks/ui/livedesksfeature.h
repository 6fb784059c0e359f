#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Desks on one PostgreSQL database follow each other's writes: the main window's call lists refresh
// when another desk writes a call, and a desk that lost the server says so and reloads once back.
class LiveDesksFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("livedesks"); }
    void install(DeskFeatureContext& context) override;
};

// The log lines of a lost and a regained server connection.
QString connectionLostText();
QString reconnectedText();

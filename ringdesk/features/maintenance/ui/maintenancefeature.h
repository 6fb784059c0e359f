// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Backup, compaction and the deletion of old calls behind the manage menu.
class MaintenanceFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("maintenance"); }
    void install(DeskFeatureContext& context) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// 来电统计 in the Manage menu: the statistics window, whose callers open in the main window.
class StatisticsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("statistics"); }
    void install(DeskFeatureContext& context) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Desktop notifications of incoming calls and the tray's count of today's calls not handled.
class NotificationsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("notifications"); }
    void install(DeskFeatureContext& context) override;
};

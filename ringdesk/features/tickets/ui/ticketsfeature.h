// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Receipt tickets in the program: the main window's "打印" ticket, the ticket settings at its first
// show, and the call-log query's two tickets. The driver's state lives as long as the hooks.
class TicketsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("tickets"); }
    void install(DeskFeatureContext& context) override;
};

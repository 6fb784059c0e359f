// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// The user's tools in the "工具" menu and its "增加工具" command.
class ToolsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("tools"); }
    void install(DeskFeatureContext& context) override;
};

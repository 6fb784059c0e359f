// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// The state-word editor behind the main window's "设置状态字".
class StateWordsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("statewords"); }
    void install(DeskFeatureContext& context) override;
};

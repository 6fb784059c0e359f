// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// The common-phrases picker behind the dial window's "添加常用号码".
class PhrasesFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("phrases"); }
    void install(DeskFeatureContext& context) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Number rules: the contacts' numbers read to one canonical form at start, so that the caller
// look-up finds a contact by the same number however it was written; "号码规则" in the setup menu.
class NumbersFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("numbers"); }
    void install(DeskFeatureContext& context) override;
};

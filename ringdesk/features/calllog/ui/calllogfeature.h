// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// The call-log query window behind the main window's "来电查询", "今日来电" and field searches;
// `queryHooks` are its printing and export commands, filled by those features beforehand.
class CallLogFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("calllog"); }
    void install(DeskFeatureContext& context) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// Report templates in the program: the main window's "打印"/"设计打印格式" when tickets go through a
// template (Report/Tele.fr3, variables TeleNo and TeleTime, the caller's contact as data), the call-log
// query's list (Report/TeleLogs.fr3, QueryCondition) and the contact book's list (Report/Users.fr3,
// 查询条件). Each window keeps its report while it lives, so designer changes apply at once.
class ReportsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("reports"); }
    void install(DeskFeatureContext& context) override;
};

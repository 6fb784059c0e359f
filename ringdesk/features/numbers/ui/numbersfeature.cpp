// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/ui/numbersfeature.h"

#include "common/tranlang.h"
#include "ringdesk/features/numbers/ui/frmnumberrules.h"

#include <QAction>
#include <QMenu>

// Rebuilds number matching as soon as the feature is installed, with no owner window. It then
// wraps the main window's setup-menu hook: any earlier hook runs first. After that, a number-rules
// action goes in before the given action, and it opens the rules dialog modally over the menu's
// window.
void NumbersFeature::install(DeskFeatureContext& context)
{
    TdmTele& dm = context.dm;
    installNumberMatching(dm, nullptr);
    auto previous = context.main.addSetupCommands;
    context.main.addSetupCommands = [&dm, previous](QMenu* setup, QAction* before) {
        if (previous)
            previous(setup, before);
        auto* a = new QAction(TranText(QStringLiteral("NumberRulesCommand"), QStringLiteral("号码规则")), setup);
        a->setObjectName(QStringLiteral("ANumberRules"));
        setup->insertAction(before, a);
        QObject::connect(a, &QAction::triggered, setup, [&dm, setup] {
            TfrmNumberRules window(dm, setup->window());
            window.exec();
        });
    };
}

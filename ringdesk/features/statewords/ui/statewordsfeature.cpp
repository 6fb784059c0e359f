// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statewords/ui/statewordsfeature.h"

#include "ringdesk/features/statewords/ui/frmstatesetup.h"

void StateWordsFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    // The hook keeps a reference to the data module, so the data module must outlive the hook.
    hooks.setStateWords = [&dm](QWidget* owner) { ShowStateSetup(dm, owner); };
}

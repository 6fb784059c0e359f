// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/calllog/ui/calllogfeature.h"

#include "ringdesk/features/calllog/ui/frmquerytele.h"

void CallLogFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    const CallQueryHooks& queryHooks = context.query;
    // `queryHooks` is copied into the hook, but `dm` is held by reference, so the context's data
    // module must outlive `hooks.openCallQuery`; each call opens a modal query window.
    hooks.openCallQuery = [&dm, queryHooks](QWidget* owner, const CallQueryCondition& condition) {
        ShowCallQuery(dm, queryHooks, owner, condition);
    };
}

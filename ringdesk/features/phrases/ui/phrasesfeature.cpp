// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/phrases/ui/phrasesfeature.h"

#include "ringdesk/features/phrases/ui/frmcommonword.h"

void PhrasesFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    // dm is captured by reference, so the data module must outlive the hook; every call opens a
    // new modal picker.
    hooks.pickPhrase = [&dm](QWidget* owner, QString& picked) { return PickCommonWord(dm, owner, picked); };
}

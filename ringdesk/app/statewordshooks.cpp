/*
 * Points the setStateWords hook at ShowStateSetup; dm is captured by reference and must outlive
 * the hook.
 */
#include "ringdesk/app/statewordshooks.h"

#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/statewords/ui/frmstatesetup.h"

void installStateWordsHooks(VeskMainHooks& hooks, TdmTele& dm)
{
    hooks.setStateWords = [&dm](QWidget* owner) { ShowStateSetup(dm, owner); };
}

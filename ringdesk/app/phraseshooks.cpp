/*
 * Points the pickPhrase hook at PickCommonWord; dm is captured by reference and must outlive the
 * hook.
 */
#include "ringdesk/app/phraseshooks.h"

#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/phrases/ui/frmcommonword.h"

void installPhrasesHooks(VeskMainHooks& hooks, TdmTele& dm)
{
    hooks.pickPhrase = [&dm](QWidget* owner, QString& picked) { return PickCommonWord(dm, owner, picked); };
}

/*
 * Installs the call-log query window as the main window's openCallQuery hook, keeping the data
 * module by reference and a copy of queryHooks.
 */
#include "ringdesk/app/calllogshooks.h"

#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"

void installCallLogHooks(VeskMainHooks& hooks, TdmTele& dm, const CallQueryHooks& queryHooks)
{
    // The query hooks are copied when this runs, so commands added to queryHooks afterwards never
    // reach the query window.
    hooks.openCallQuery = [&dm, queryHooks](QWidget* owner, const CallQueryCondition& condition) {
        ShowCallQuery(dm, queryHooks, owner, condition);
    };
}

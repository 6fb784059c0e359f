#include "ringdesk/app/calllogshooks.h"

#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"

void installCallLogHooks(VeskMainHooks& hooks, TdmTele& dm)
{
    hooks.openCallQuery = [&dm](QWidget* owner, const CallQueryCondition& condition) {
        // Ticket, report and export commands stay disabled until those features fill them in here.
        ShowCallQuery(dm, CallQueryHooks{}, owner, condition);
    };
}

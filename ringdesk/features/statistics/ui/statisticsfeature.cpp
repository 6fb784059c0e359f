// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/statistics/ui/statisticsfeature.h"

#include "ringdesk/features/statistics/ui/frmcallstatistics.h"

// Each call opens a new window owned by the given widget. dm is captured by reference, and
// showCall is copied. Without a main-window showCall the window gets no hook, so double-clicks on
// callers do nothing.
void StatisticsFeature::install(DeskFeatureContext& context)
{
    TdmTele& dm = context.dm;
    const auto showCall = context.window.showCall;
    context.main.openStatistics = [&dm, showCall](QWidget* owner) {
        StatisticsHooks hooks;
        if (showCall)
            hooks.showCall = [owner, showCall](const QString& callId) { showCall(owner, callId); };
        OpenCallStatistics(dm, hooks, owner);
    };
}

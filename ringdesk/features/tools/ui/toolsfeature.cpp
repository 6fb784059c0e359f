// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tools/ui/toolsfeature.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/runlog.h"
#include "ringdesk/features/tools/ui/toolsmenu.h"

#include <QMenu>
#include <QPointer>

#include <memory>

void ToolsFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    // The menu object lives with the tools menu; the add command finds it through this pointer.
    auto menu = std::make_shared<QPointer<ToolsMenu>>();
    hooks.loadToolsMenu = [menu, &dm](QMenu* tools, QAction* separator) {
        auto* m = new ToolsMenu(tools, separator);
        m->logError = [&dm](const QString& line) { appendRunLog(dm.TeleLogsFile, line); };
        m->LoadToolsMenu();
        *menu = m;
    };
    hooks.addTools = [menu](QWidget* owner) {
        if (*menu)
            (*menu)->AddToolExecute(owner);
    };
}

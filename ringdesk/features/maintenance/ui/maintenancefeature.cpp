// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/maintenance/ui/maintenancefeature.h"

#include "ringdesk/features/maintenance/ui/maintenancecommands.h"

#include <memory>

namespace {

// The commands report into the main window's log memo and leave its call list up to date.
void run(MaintenanceCommands& commands, const DeskWindowAccess& window, QWidget* owner,
         bool (MaintenanceCommands::*command)(QWidget*))
{
    // The log hook is rebound before every command, so its lines reach the window whose owner
    // started this command, even though one commands object serves all three menu entries.
    commands.addLogLine = [window, owner](const QString& line) {
        if (window.addLogLine)
            window.addLogLine(owner, line);
    };
    // The command is called through the member pointer. The call list is refreshed only when the
    // command reports true, so cancelled or failed commands leave it as it is.
    const bool changed = (commands.*command)(owner);
    if (changed && window.refreshCallList)
        window.refreshCallList(owner);
}

}  // namespace

void MaintenanceFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    TdmTele& dm = context.dm;
    const DeskWindowAccess window = context.window;
    // A shared_ptr captured by all three hooks keeps the single commands object alive as long as
    // any hook exists; the window access is copied into each lambda.
    auto commands = std::make_shared<MaintenanceCommands>(dm);
    hooks.backupDatabase = [commands, window](QWidget* owner) {
        run(*commands, window, owner, &MaintenanceCommands::BackupDatabase);
    };
    hooks.compressDatabase = [commands, window](QWidget* owner) {
        run(*commands, window, owner, &MaintenanceCommands::CompressDatabase);
    };
    hooks.deleteCallsByTime = [commands, window](QWidget* owner) {
        run(*commands, window, owner, &MaintenanceCommands::DeleteCallsByTime);
    };
}

/*
 * Binds the manage menu's backup, compaction and old-call deletion hooks to one
 * MaintenanceCommands object that all three lambdas share. Each hook goes through run(), which
 * points the log output at the owner window, calls the command through a member pointer, and
 * refreshes the call list when the command reports a change.
 */
#include "ringdesk/app/maintenancehooks.h"

#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/veskmainhooks.h"
#include "ringdesk/features/maintenance/ui/maintenancecommands.h"

#include <memory>

namespace {

// The commands report into the main window's log memo and leave its call list up to date.
void run(MaintenanceCommands& commands, QWidget* owner, bool (MaintenanceCommands::*command)(QWidget*))
{
    // An owner that is not a TfrmVeskMain gives a null window, so its log lines are dropped and no
    // refresh happens.
    auto* window = qobject_cast<TfrmVeskMain*>(owner);
    commands.addLogLine = [window](const QString& line) {
        if (window)
            window->addLogLine(line);
    };
    const bool changed = (commands.*command)(owner);
    if (changed && window)
        window->refreshCallList();
}

}  // namespace

void installMaintenanceHooks(VeskMainHooks& hooks, TdmTele& dm)
{
    // shared_ptr keeps the commands alive as long as any copy of the three hooks exists.
    auto commands = std::make_shared<MaintenanceCommands>(dm);
    hooks.backupDatabase = [commands](QWidget* owner) {
        run(*commands, owner, &MaintenanceCommands::BackupDatabase);
    };
    hooks.compressDatabase = [commands](QWidget* owner) {
        run(*commands, owner, &MaintenanceCommands::CompressDatabase);
    };
    hooks.deleteCallsByTime = [commands](QWidget* owner) {
        run(*commands, owner, &MaintenanceCommands::DeleteCallsByTime);
    };
}

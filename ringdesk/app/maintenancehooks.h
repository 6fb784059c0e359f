#pragma once

struct VeskMainHooks;
class TdmTele;

// Backup, compaction and the deletion of old calls behind the manage menu.
void installMaintenanceHooks(VeskMainHooks& hooks, TdmTele& dm);

#pragma once

struct VeskMainHooks;
class TdmTele;

// The call-log query window behind the main window's "来电查询", "今日来电" and field searches.
void installCallLogHooks(VeskMainHooks& hooks, TdmTele& dm);

#pragma once

struct CallQueryHooks;
struct VeskMainHooks;
class TdmTele;

// The call-log query window behind the main window's "来电查询", "今日来电" and field searches;
// `queryHooks` are its printing and export commands, filled by those features beforehand.
void installCallLogHooks(VeskMainHooks& hooks, TdmTele& dm, const CallQueryHooks& queryHooks);

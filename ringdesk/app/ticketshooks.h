#pragma once

struct CallQueryHooks;
struct VeskMainHooks;
class TdmTele;

// Receipt tickets in the program: the main window's "打印" ticket, the ticket settings at its first
// show, and the call-log query's two tickets. The driver's state lives as long as the hooks.
void installTicketsHooks(VeskMainHooks& hooks, CallQueryHooks& queryHooks, TdmTele& dm);

#pragma once

struct VeskMainHooks;
class TdmTele;

// The user's tools in the "工具" menu and its "增加工具" command.
void installToolsHooks(VeskMainHooks& hooks, TdmTele& dm);

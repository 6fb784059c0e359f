#pragma once

struct VeskMainHooks;
class TdmTele;

// The state-word editor behind the main window's "设置状态字".
void installStateWordsHooks(VeskMainHooks& hooks, TdmTele& dm);

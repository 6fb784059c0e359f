#pragma once

struct VeskMainHooks;
class TdmTele;

// The contact book behind the main window's "通讯录".
void installContactsHooks(VeskMainHooks& hooks, TdmTele& dm);

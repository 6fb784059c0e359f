#pragma once

struct ContactBookHooks;
struct VeskMainHooks;
class TdmTele;

// The contact book behind the main window's "通讯录"; `bookHooks` are its printing, export and
// import commands, filled by those features beforehand (the caller-number hook is set here).
void installContactsHooks(VeskMainHooks& hooks, TdmTele& dm, const ContactBookHooks& bookHooks);

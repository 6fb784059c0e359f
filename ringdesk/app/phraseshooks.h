#pragma once

struct VeskMainHooks;
class TdmTele;

// The common-phrases picker behind the dial window's "添加常用号码".
void installPhrasesHooks(VeskMainHooks& hooks, TdmTele& dm);

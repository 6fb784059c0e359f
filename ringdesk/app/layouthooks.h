// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct VeskMainHooks;

// Saving and restoring the main window's layout (and, with it, the window's customisation chords).
void installLayoutHooks(VeskMainHooks& hooks);

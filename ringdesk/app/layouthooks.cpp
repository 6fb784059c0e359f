// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/layouthooks.h"

#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/features/deskfeature/veskmainhooks.h"
#include "ringdesk/app/veskmainlayout.h"

void installLayoutHooks(VeskMainHooks& hooks)
{
    // The window's creation restores first: that also attaches the chords to its controls.
    hooks.saveLayout = [](QWidget* owner) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            VeskMainLayout::of(*window).ASaveLayoutExecute();
    };
    hooks.restoreLayout = [](QWidget* owner, bool command) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            VeskMainLayout::of(*window).ARestoreLayoutExecute(command);
    };
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/app/frmveskmain.h"

// The main window as the tests of its features want it: every question times out with its default
// answer, no sound, always the active window; shown (the first show loads the window's settings).
inline void showQuietly(TfrmVeskMain& window)
{
    window.countdownBox = [](const QString&, const QString&, int, int result) { return result; };
    window.playSound = [](const QString&) {};
    window.isActiveForm = [] { return true; };
    window.show();
}

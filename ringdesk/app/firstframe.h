// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs work once the window's first frame is on screen: start-up work that the first screen does
// not need waits until the operator sees the window. Should the window not be exposed within
// boundMs of being shown (no compositor, minimised at once), the work runs then all the same.
// Nothing runs when the window is destroyed first.
void runAfterFirstFrame(QWidget& window, std::function<void()> work, int boundMs = 2000);

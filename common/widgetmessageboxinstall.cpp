// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled into every target that links common_qt (an INTERFACE source), so that each windowed
// program shows its message boxes as windows even when nothing else refers to this code: an object
// inside a static library would be linked only when referred to.
#include "common/widgetmessagebox.h"

namespace {

[[maybe_unused]] const bool kWidgetMessageBoxesInstalled = (InstallWidgetMessageBoxes(), true);

}  // namespace

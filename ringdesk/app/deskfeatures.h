// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

#include <memory>
#include <vector>

// Every feature of the desk, in the order they are installed.
std::vector<std::unique_ptr<DeskFeature>> deskFeatures();

// How features reach the main window, the `owner` of the hooks they fill.
DeskWindowAccess mainWindowAccess();

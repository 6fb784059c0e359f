// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/editconflict.h"

#include <functional>

class QMessageBox;

// Adds keep mine / take theirs / merge to a conflict question, runs it (`present`, or exec) and
// returns the choice; a box closed without a choice merges, so neither desk's words are lost.
EditConflictChoice askKeepTakeOrMerge(QMessageBox& box, const std::function<void(QMessageBox&)>& present);

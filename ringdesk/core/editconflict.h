// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a desk goes on when it saves over a row another desk changed since it was read.
enum class EditConflictChoice { KeepMine, TakeTheirs, Merge };

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/contactmerge.h"
#include "ringdesk/core/editconflict.h"

#include <functional>

class QMessageBox;
class QWidget;

// "已被其他坐席修改" for a contact: each field the two desks differ in, under its caption, as this
// desk has it and as the other desk stored it; keep mine, take theirs, or merge. `present` runs the
// box (exec by default; tests answer it). A box closed without a choice merges: nothing is lost.
EditConflictChoice askContactConflict(QWidget* owner, const ContactFields& mine, const ContactFields& theirs,
                                      const std::function<void(QMessageBox&)>& present = {});

// The caption of a contact field in the desk's language ("地址"); the field's name for an unknown one.
QString contactFieldCaption(const QString& field);

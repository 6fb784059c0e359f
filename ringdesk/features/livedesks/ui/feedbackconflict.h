// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/callrecords.h"

#include <functional>

class QMessageBox;
class QWidget;

// "已被其他坐席修改": the other desk's memos are shown; keep mine, take theirs, or merge both.
// `present` runs the box (exec by default; tests answer it).
CallFeedback askFeedbackConflict(QWidget* owner, const CallFeedback& mine, const CallFeedback& theirs,
                                 const std::function<void(QMessageBox&)>& present = {});

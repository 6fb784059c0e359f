// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/feedbackconflict.h"

#include "common/tranlang.h"
#include "ringdesk/features/livedesks/changefeed.h"
#include "ringdesk/features/livedesks/ui/conflictchoice.h"

#include <QMessageBox>

// Unlike the contact question, this answers the feedback to save rather than the choice. The other
// desk's note and deal are shown, and the answer picks this desk's feedback, theirs with this
// desk's userId, or a merge of the two.
CallFeedback askFeedbackConflict(QWidget* owner, const CallFeedback& mine, const CallFeedback& theirs,
                                 const std::function<void(QMessageBox&)>& present)
{
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("frmFeedbackConflict"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(TranText(QStringLiteral("LiveDesks_ConflictCaption"), QStringLiteral("保存反馈")));
    box.setText(TranText(QStringLiteral("LiveDesks_Conflict"),
                         QStringLiteral("此来电的反馈已被其他坐席修改。其他坐席保存的内容：")));
    // The deal goes on a second line only when it has text. An empty note with a deal therefore
    // shows a blank first line.
    box.setInformativeText(theirs.note + (theirs.deal.isEmpty() ? QString() : u'\n' + theirs.deal));
    switch (askKeepTakeOrMerge(box, present)) {
    case EditConflictChoice::TakeTheirs: {
        CallFeedback taken = theirs;
        taken.userId = mine.userId;  // the contact on display is this desk's choice
        return taken;
    }
    case EditConflictChoice::KeepMine:
        return mine;
    case EditConflictChoice::Merge:
        break;
    }
    // Merge, which is also what a box closed without a choice answers, falls through to
    // mergeFeedback of both.
    return livedesks::mergeFeedback(mine, theirs);
}

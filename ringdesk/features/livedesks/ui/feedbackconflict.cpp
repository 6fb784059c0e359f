// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/feedbackconflict.h"

#include "common/tranlang.h"
#include "ringdesk/features/livedesks/changefeed.h"

#include <QMessageBox>
#include <QPushButton>

CallFeedback askFeedbackConflict(QWidget* owner, const CallFeedback& mine, const CallFeedback& theirs,
                                 const std::function<void(QMessageBox&)>& present)
{
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("frmFeedbackConflict"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(TranText(QStringLiteral("LiveDesks_ConflictCaption"), QStringLiteral("保存反馈")));
    box.setText(TranText(QStringLiteral("LiveDesks_Conflict"),
                         QStringLiteral("此来电的反馈已被其他坐席修改。其他坐席保存的内容：")));
    box.setInformativeText(theirs.note + (theirs.deal.isEmpty() ? QString() : u'\n' + theirs.deal));
    QPushButton* keep = box.addButton(TranText(QStringLiteral("LiveDesks_KeepMine"), QStringLiteral("保留我的")),
                                      QMessageBox::AcceptRole);
    QPushButton* take = box.addButton(
        TranText(QStringLiteral("LiveDesks_TakeTheirs"), QStringLiteral("采用对方的")), QMessageBox::RejectRole);
    QPushButton* merge =
        box.addButton(TranText(QStringLiteral("LiveDesks_Merge"), QStringLiteral("合并")), QMessageBox::ActionRole);
    keep->setObjectName(QStringLiteral("btnKeepMine"));
    take->setObjectName(QStringLiteral("btnTakeTheirs"));
    merge->setObjectName(QStringLiteral("btnMerge"));
    box.setDefaultButton(merge);
    if (present)
        present(box);
    else
        box.exec();
    if (box.clickedButton() == take) {
        CallFeedback taken = theirs;
        taken.userId = mine.userId;  // the contact on display is this desk's choice
        return taken;
    }
    if (box.clickedButton() == keep)
        return mine;
    // Merge, and a box closed without a choice: neither desk's words are lost.
    return livedesks::mergeFeedback(mine, theirs);
}

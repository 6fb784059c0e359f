// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/conflictchoice.h"

#include "common/tranlang.h"

#include <QMessageBox>
#include <QPushButton>

EditConflictChoice askKeepTakeOrMerge(QMessageBox& box, const std::function<void(QMessageBox&)>& present)
{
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
    // Escape and the title bar's close button merge as well; left to itself the box would take its
    // one reject-role button, "take theirs", and drop this desk's words.
    box.setEscapeButton(merge);
    if (present)
        present(box);
    else
        box.exec();
    if (box.clickedButton() == keep)
        return EditConflictChoice::KeepMine;
    if (box.clickedButton() == take)
        return EditConflictChoice::TakeTheirs;
    return EditConflictChoice::Merge;
}

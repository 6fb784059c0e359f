// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/contactconflict.h"

#include "common/tranlang.h"
#include "ringdesk/features/livedesks/ui/conflictchoice.h"

#include <QMessageBox>

EditConflictChoice askContactConflict(QWidget* owner, const contacts::ContactFields& mine,
                                      const contacts::ContactFields& theirs,
                                      const std::function<void(QMessageBox&)>& present)
{
    QStringList differences;
    for (const QString& f : contacts::contactFields()) {
        const QString my = mine.value(f).toString();
        const QString their = theirs.value(f).toString();
        if (my != their)
            differences << my + QStringLiteral("  →  ") + their;
    }
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("frmContactConflict"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(
        TranText(QStringLiteral("LiveDesks_ContactConflictCaption"), QStringLiteral("保存联系人")));
    box.setText(TranText(QStringLiteral("LiveDesks_ContactConflict"),
                         QStringLiteral("此联系人已被其他坐席修改。我的内容 → 其他坐席保存的内容：")));
    box.setInformativeText(differences.join(u'\n'));
    return askKeepTakeOrMerge(box, present);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/ui/contactconflict.h"

#include "common/tranlang.h"

#include <QMessageBox>
#include <QPushButton>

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
    QPushButton* keep = box.addButton(
        TranText(QStringLiteral("LiveDesks_KeepMine"), QStringLiteral("保留我的")), QMessageBox::AcceptRole);
    QPushButton* take =
        box.addButton(TranText(QStringLiteral("LiveDesks_TakeTheirs"), QStringLiteral("采用对方的")),
                      QMessageBox::RejectRole);
    QPushButton* merge = box.addButton(TranText(QStringLiteral("LiveDesks_Merge"), QStringLiteral("合并")),
                                       QMessageBox::ActionRole);
    keep->setObjectName(QStringLiteral("btnKeepMine"));
    take->setObjectName(QStringLiteral("btnTakeTheirs"));
    merge->setObjectName(QStringLiteral("btnMerge"));
    box.setDefaultButton(merge);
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

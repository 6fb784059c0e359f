// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's number tags: the caller's label in the pop, quiet blocked calls, and the tag
// commands a feature adds.
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ui_frmveskmain.h"

#include <QLabel>
#include <QVBoxLayout>

void TfrmVeskMain::installTagCommands()
{
    LabelTag = new QLabel(ui->Panel1);
    LabelTag->setObjectName(QStringLiteral("LabelTag"));
    LabelTag->hide();
    // Above the call time: the number's row has no width to spare.
    const int at = ui->panel1Layout->indexOf(ui->LabelCTime);
    ui->panel1Layout->removeWidget(ui->LabelCTime);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(0);
    stack->addWidget(LabelTag);
    stack->addWidget(ui->LabelCTime);
    ui->panel1Layout->insertLayout(at, stack);
    if (m_hooks.addTagCommands)
        m_hooks.addTagCommands(this, ui->MManage, ui->ToolBar1, [this] { return ui->Panel1->text(); });
}

CallTag TfrmVeskMain::callTagOf(const QString& number) const
{
    return m_hooks.classifyCall && !number.isEmpty() ? m_hooks.classifyCall(number) : CallTag{};
}

bool TfrmVeskMain::logQuietCall(const QString& number, const QDateTime& callTime)
{
    const CallTag tag = callTagOf(number);
    if (!tag.quiet)
        return false;
    // Logged as always, but the window, the sound and the record on display stay as they are.
    const QString logged = m_dm.LogCall(number, callTime);
    if (!logged.isEmpty())
        addLogLine(logged);
    SetStatusMessage(tr2(QStringLiteral("NewCall"), QStringLiteral("新来电: ")) + number + QStringLiteral(" [") +
                     tag.label + u']');
    return true;
}

void TfrmVeskMain::showCallTag(const QString& number)
{
    if (!LabelTag)
        return;
    const CallTag tag = callTagOf(number);
    LabelTag->setText(tag.label);
    LabelTag->setStyleSheet(tag.blocked ? QStringLiteral("color: red; font-weight: bold")
                                        : QStringLiteral("font-weight: bold"));
    LabelTag->setVisible(!tag.label.isEmpty());
}

void TfrmVeskMain::pinVipCalls()
{
    RecordSet& list = m_records->teleLogs();
    if (!m_hooks.classifyCall || !list.isOpen())
        return;
    const int tele = list.fieldIndex(QStringLiteral("Tele"));
    const int done = list.fieldIndex(QStringLiteral("Done"));
    QHash<QString, bool> vip;  // one look-up per number of the list
    list.moveRowsFirst([&](int row) {
        if (done >= 0 && list.value(row, done).toBool())
            return false;
        const QString number = RecordSet::textOf(list.value(row, tele));
        auto known = vip.constFind(number);
        if (known == vip.cend())
            known = vip.insert(number, callTagOf(number).vip);
        return *known;
    });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "正在处理" marks: which calls other desks work on (their rows and the call on
// display), and this desk telling when it starts and ends work on a call.
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/recordsetmodel.h"
#include "ui_frmveskmain.h"

#include <QBrush>
#include <QColor>
#include <QLabel>

// Creates the hidden worker label and hooks an overlay into the call-list model. The overlay only
// marks the Note field of rows whose ID is a key of m_workers, and it returns an empty QVariant
// for every other field, row and role.
void TfrmVeskMain::installWorkerMarks()
{
    LabelWorker = new QLabel(ui->Panel6);
    LabelWorker->setObjectName(QStringLiteral("LabelWorker"));
    LabelWorker->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    LabelWorker->hide();
    ui->Panel6Layout->insertWidget(1, LabelWorker);  // after the spacer, before the handled mark
    m_listModel->overlay = [this](int row, const QString& field, int role) -> QVariant {
        // This check comes first, so an empty map costs no row lookup at all.
        if (m_workers.isEmpty() || field != QLatin1String("Note"))
            return {};
        RecordSet& list = m_records->teleLogs();
        const QString id = RecordSet::textOf(list.value(row, list.fieldIndex(QStringLiteral("ID"))));
        const auto worker = m_workers.constFind(id);
        if (worker == m_workers.cend())
            return {};
        // Example: m_workers {"17": "desk2"} and a note of "回电" on row 17 display as "[desk2] 回电"
        // in dark red, with "desk2" as the tooltip.
        if (role == Qt::DisplayRole)
            return u'[' + *worker + QStringLiteral("] ") +
                   RecordSet::textOf(list.value(row, list.fieldIndex(QStringLiteral("Note"))));
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(0xb0, 0, 0));
        if (role == Qt::ToolTipRole)
            return *worker;
        return {};
    };
}

// Replaces the whole map, so a call missing from the new map loses its mark. refreshAll makes the
// overlay run again for every row, and then the label follows the call on display.
void TfrmVeskMain::showCallWorkers(const QHash<QString, QString>& workers)
{
    m_workers = workers;
    m_listModel->refreshAll();
    showCallWorker();
}

void TfrmVeskMain::showCallWorker()
{
    // Guards against calls made before installWorkerMarks has created the label.
    if (!LabelWorker)
        return;
    // No call on display, or a call that no other desk works on, gives an empty text, and the
    // label is then hidden.
    const QString text =
        m_records->currentCallId.isEmpty() ? QString() : m_workers.value(m_records->currentCallId);
    LabelWorker->setText(text);
    LabelWorker->setVisible(!text.isEmpty());
}

void TfrmVeskMain::setWorkingCall(const QString& id)
{
    // Setting the same ID again sends nothing, so each start is reported once.
    if (id == m_workingCall)
        return;
    // The old call is ended before the new one starts: going from A to B sends (A, false) and then
    // (B, true), and an empty ID only ends A. Without a callWork hook the ID is still stored.
    if (!m_workingCall.isEmpty() && m_hooks.callWork)
        m_hooks.callWork(this, m_workingCall, false);
    m_workingCall = id;
    if (!id.isEmpty() && m_hooks.callWork)
        m_hooks.callWork(this, id, true);
}

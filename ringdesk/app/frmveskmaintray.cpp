// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmVeskMain: the tray's way into the calls not handled.
#include "ringdesk/app/frmveskmain.h"

#include "ringdesk/app/tabcontrol.h"
#include "common/tranlang.h"
#include "ringdesk/core/callrecords.h"
#include "ui_frmveskmain.h"

#include <QSignalBlocker>

void TfrmVeskMain::ShowUnhandledCalls(const QDate& day)
{
    ShowMainWindow();
    {
        // The tab changes without its own refresh, which would list the caller's calls instead.
        const QSignalBlocker quiet(ui->TabControl1);
        ui->TabControl1->setCurrentIndex(1);
    }
    QString error;
    m_listQuiet = true;  // the record on display, typed work included, stays
    const bool ok = m_records->ListUnhandledOn(day, &error);
    m_listQuiet = false;
    if (!ok) {
        TranMsgBox(QString(), error, MB_OK | MB_ICONERROR);
        return;
    }
    m_records->locateInList(m_records->currentCallId);
}

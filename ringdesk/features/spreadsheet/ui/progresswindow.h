// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QProgressDialog>
#include <QString>

class QWidget;

// The progress window of the bulk jobs (exports, imports, the live link's reading): it shows itself
// only for long work, and its cancel button asks the job to stop at its next report.
namespace sheets {

class ProgressWindow {
public:
    ProgressWindow(QWidget* owner, const QString& label);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The job's report: moves the bar (or counts, when the total is unknown) and answers false once
    // the user cancelled.
    Progress callback();
    QProgressDialog& dialog() { return m_dialog; }

private:
    QProgressDialog m_dialog;
    QString m_label;
};

}  // namespace sheets

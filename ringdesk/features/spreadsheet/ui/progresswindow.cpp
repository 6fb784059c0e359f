// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/ui/progresswindow.h"

#include "common/tranlang.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace sheets {

ProgressWindow::ProgressWindow(QWidget* owner, const QString& label)
    : m_dialog(label, TranText(QStringLiteral("ProgressCancel"), QStringLiteral("取消")), 0, 0, owner), m_label(label)
{
    // Window-modal blocks only the owner window while the job runs.
    m_dialog.setWindowModality(Qt::WindowModal);
    // Appears only if the work takes longer than 500 ms.
    m_dialog.setMinimumDuration(500);
    // Without auto reset and close, reaching the maximum neither resets nor hides the dialog. It
    // goes when the ProgressWindow is destroyed.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
}

Progress ProgressWindow::callback()
{
    return [this](qint64 done, qint64 total) {
        if (total > 0) {
            // Totals past INT_MAX are clamped, and done is kept at most total.
            m_dialog.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            m_dialog.setValue(int(std::min<qint64>(done, total)));
        } else {
            // Rows of a workbook are counted as they come: show how far it got.
            m_dialog.setMaximum(0);
            m_dialog.setLabelText(m_label + QStringLiteral(" ") + QString::number(done));
            m_dialog.setValue(0);
        }
        // Lets the dialog paint and take a cancel click while the job runs on this thread.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    };
}

}  // namespace sheets

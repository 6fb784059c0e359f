// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/ui/ticketsfeature.h"

#include "common/tranlang.h"
#include "common/widgetmessagebox.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/runlog.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/tickets/billprinter.h"
#include "ringdesk/features/tickets/calltickets.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace {

// The caption of the label that names an edit of the window.
QString captionOf(QWidget* window, QWidget* edit)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == edit)
            return label->text();
    return {};
}

CallTicketTexts callTicketTexts(QWidget* window, const QString& number, const QString& timeText)
{
    CallTicketTexts texts;
    texts.number = number;
    if (auto* timeLabel = window->findChild<QLabel*>(QStringLiteral("LabelCTime")))
        texts.timeCaption = timeLabel->toolTip();
    texts.timeText = timeText;
    // Customer, company, address, first telephone, mobile.
    for (const char* name : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit9", "DBEdit10"}) {
        auto* edit = window->findChild<QLineEdit*>(QLatin1String(name));
        if (edit)
            texts.fields.append({captionOf(window, edit), edit->text()});
    }
    return texts;
}

// A ticket with no printer to go to is dropped by the driver without a word; the operator and the
// run log are told here, so that it does not pass for printed.
void tellOutcome(TicketResult result, TdmTele& dm)
{
    if (result != TicketResult::NoPrinter)
        return;
    const QString key = QStringLiteral("BillNoPrinter");
    const QString text =
        QStringLiteral("没有可用的票据打印机，票据没有打印。请在系统的打印机设置（CUPS）中设置默认打印机，"
                       "或在 ringdesk.ini 的 [System] RawPrinterName 中填写打印队列的名称。");
    appendRunLog(dm.TeleLogsFile, TranText(key, text));
    TranMsgBox(key, text, MB_OK | MB_ICONWARNING);
}

}  // namespace

void TicketsFeature::install(DeskFeatureContext& context)
{
    VeskMainHooks& hooks = context.main;
    CallQueryHooks& queryHooks = context.query;
    TdmTele& dm = context.dm;
    auto printer = std::make_shared<BillPrinter>();
    printer->messageBox = [](const QString& title, const QString& text, int flags) {
        return ShowWidgetMessageBox(title, text, flags);
    };
    hooks.loadTicketSettings = [printer, &dm](QWidget*) { LoadBillSettings(*printer, dm); };
    hooks.printTicket = [printer, &dm](QWidget* owner, const QString& number, const QString& timeText) {
        tellOutcome(PrintCallTicket(*printer, callTicketTexts(owner, number, timeText)), dm);
    };
    // The driver's settings are those the main window loaded at its first show.
    queryHooks.printTickets = [printer, &dm](QWidget*, int rowCount, int currentRow, bool allRecords,
                                             const std::function<QString(int, const QString&)>& text) {
        const CallTicketRows rows{rowCount, text};
        tellOutcome(allRecords ? PrintAllRecordsTicket(*printer, rows)
                               : PrintCurrentRecordTicket(*printer, rows, currentRow),
                    dm);
    };
}

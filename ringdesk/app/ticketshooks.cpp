/*
 * Connects receipt printing to the hook slots of the main window and of the call-log query. One
 * BillPrinter is made here and shared by the three lambdas, so it lives as long as the last hook
 * that holds it. The settings loaded through loadTicketSettings are therefore the ones every later
 * ticket prints with. The main window's ticket is filled from that window's own widgets, found by
 * object name, while the query's tickets read their cells through the text callback.
 */
#include "ringdesk/app/ticketshooks.h"

#include "common/widgetmessagebox.h"
#include "ringdesk/app/veskmainhooks.h"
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
    // Returns the text of the first label whose buddy is the edit. An edit with no such label gets
    // an empty caption.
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
        // A missing edit is skipped, so the list can hold fewer than five fields, in this order.
        if (edit)
            texts.fields.append({captionOf(window, edit), edit->text()});
    }
    return texts;
}

}  // namespace

void installTicketsHooks(VeskMainHooks& hooks, CallQueryHooks& queryHooks, TdmTele& dm)
{
    auto printer = std::make_shared<BillPrinter>();
    printer->messageBox = [](const QString& title, const QString& text, int flags) {
        return ShowWidgetMessageBox(title, text, flags);
    };
    // dm is captured by reference and must outlive the hooks.
    hooks.loadTicketSettings = [printer, &dm](QWidget*) { LoadBillSettings(*printer, dm); };
    hooks.printTicket = [printer](QWidget* owner, const QString& number, const QString& timeText) {
        PrintCallTicket(*printer, callTicketTexts(owner, number, timeText));
    };
    // The driver's settings are those the main window loaded at its first show.
    queryHooks.printTickets = [printer](QWidget*, int rowCount, int currentRow, bool allRecords,
                                        const std::function<QString(int, const QString&)>& text) {
        const CallTicketRows rows{rowCount, text};
        if (allRecords)
            PrintAllRecordsTicket(*printer, rows);
        else
            PrintCurrentRecordTicket(*printer, rows, currentRow);
    };
}

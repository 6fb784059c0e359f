// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/calltickets.h"

#include "common/tranlang.h"
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/billprinter.h"

namespace {

QString captioned(const QString& caption, const QString& value)
{
    // Example: caption "A" and value "B" give "A: B".
    return caption + QStringLiteral(": ") + value;
}

QString timeCaption()
{
    // The caption is requested from TranText under the key TeleInComingTime, with the Chinese text
    // as the default.
    return TranText(QStringLiteral("TeleInComingTime"), QStringLiteral("来电时间"));
}

void printNumberTimeAndCustomer(BillPrinter& printer, const CallTicketRows& rows, int row, bool withRule)
{
    const auto field = [&](const char* name) { return rows.text(row, QLatin1String(name)); };
    // The number is printed enlarged. The rule appears only on the single-record ticket.
    BillPrintLine(printer, ticketBytes(field("Tele")), true);
    if (withRule)
        BillPrintRule(printer, '-');
    BillPrintLine(printer, ticketBytes(captioned(timeCaption(), field("CTime"))));
    // The customer is left-aligned and the group right-aligned across the paper width.
    BillPrintLine(printer,
                  PadJoin(ticketBytes(field("User")), ticketBytes(field("Grp")), printer.paperWidth));
}

}  // namespace

TicketResult PrintCallTicket(BillPrinter& printer, const CallTicketTexts& texts)
{
    // Every ticket passes its lines through PrintBillTicket, which adds batching, the reset and
    // the feed around them.
    return PrintBillTicket(printer, [&] {
        BillPrintLine(printer, ticketBytes(texts.number), true);
        BillPrintRule(printer, '-');
        BillPrintLine(printer, ticketBytes(captioned(texts.timeCaption, texts.timeText)));
        for (const auto& [caption, value] : texts.fields)
            BillPrintLine(printer, ticketBytes(captioned(caption, value)));
    });
}

TicketResult PrintCurrentRecordTicket(BillPrinter& printer, const CallTicketRows& rows, int row)
{
    // An out-of-range row, including any row when the result is empty, sends nothing at all, not
    // even the reset.
    if (row < 0 || row >= rows.count)
        return TicketResult::Printed;
    return PrintBillTicket(printer, [&] {
        printNumberTimeAndCustomer(printer, rows, row, true);
        for (const char* field : {"Corp", "Addr", "Rema"})
            BillPrintLine(printer, ticketBytes(rows.text(row, QLatin1String(field))));
    });
}

TicketResult PrintAllRecordsTicket(BillPrinter& printer, const CallTicketRows& rows)
{
    return PrintBillTicket(printer, [&] {
        for (int row = 0; row < rows.count; ++row) {
            printNumberTimeAndCustomer(printer, rows, row, false);
            // An empty line separates the records.
            BillPrintLine(printer, QByteArray());
        }
    });
}

#include "ringdesk/features/tickets/calltickets.h"

#include "common/tranlang.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/billprinter.h"

namespace {

QString captioned(const QString& caption, const QString& value)
{
    return caption + QStringLiteral(": ") + value;
}

QString timeCaption()
{
    return TranText(QStringLiteral("TeleInComingTime"), QStringLiteral("来电时间"));
}

void printNumberTimeAndCustomer(BillPrinter& printer, const RecordSet& records, bool withRule)
{
    BillPrintLine(printer, ticketBytes(records.fieldText(QStringLiteral("Tele"))), true);
    if (withRule)
        BillPrintRule(printer, '-');
    BillPrintLine(printer, ticketBytes(captioned(timeCaption(), records.fieldText(QStringLiteral("CTime")))));
    BillPrintLine(printer,
                  PadJoin(ticketBytes(records.fieldText(QStringLiteral("User"))),
                          ticketBytes(records.fieldText(QStringLiteral("Grp"))), printer.paperWidth));
}

}  // namespace

void PrintCallTicket(BillPrinter& printer, const CallTicketTexts& texts)
{
    PrintBillTicket(printer, [&] {
        BillPrintLine(printer, ticketBytes(texts.number), true);
        BillPrintRule(printer, '-');
        BillPrintLine(printer, ticketBytes(captioned(texts.timeCaption, texts.timeText)));
        for (const auto& [caption, value] : texts.fields)
            BillPrintLine(printer, ticketBytes(captioned(caption, value)));
    });
}

void PrintCurrentRecordTicket(BillPrinter& printer, const RecordSet& records)
{
    PrintBillTicket(printer, [&] {
        printNumberTimeAndCustomer(printer, records, true);
        for (const char* field : {"Corp", "Addr", "Rema"})
            BillPrintLine(printer, ticketBytes(records.fieldText(QLatin1String(field))));
    });
}

void PrintAllRecordsTicket(BillPrinter& printer, RecordSet& records)
{
    PrintBillTicket(printer, [&] {
        if (records.isEmpty())
            return;
        // The record set's eof already holds on its last row: walk by row numbers.
        for (records.first();; records.next()) {
            printNumberTimeAndCustomer(printer, records, false);
            BillPrintLine(printer, QByteArray());
            if (records.recNo() + 1 >= records.recordCount())
                break;
        }
        records.next();  // past the last record
    });
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/billprinter.h"

#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/hzkbitimage.h"

namespace {

// The sink is made lazily for the current port. LoadBillSettings drops it, so a changed port or
// device gets a new sink on the next call.
BillSink& sinkOf(BillPrinter& printer)
{
    if (!printer.sink)
        printer.sink = makeBillSink(printer.port, printer.sinkSettings);
    return *printer.sink;
}

// Keeps the first delivery of the ticket that did not go out.
BillSink::Result noted(BillPrinter& printer, BillSink::Result result)
{
    // Only the first non-Ok result is kept; later ones are ignored until PrintBillTicket resets
    // the field to Ok. A Skipped result kept here is what turns the ticket into NoPrinter.
    if (printer.ticketProblem == BillSink::Result::Ok)
        printer.ticketProblem = result;
    return result;
}

bool ready(BillPrinter& printer)
{
    // Only serial ports can report not ready. Parallel and spooler ports always pass.
    if (WaitPrinterReady(printer))
        return true;
    noted(printer, BillSink::Result::NotReady);  // the operator cancelled the line
    return false;
}

int showMessage(BillPrinter& printer, const QString& text, int flags)
{
    if (printer.messageBox)
        return printer.messageBox(billtext::caption, text, flags);
    qWarning("%s", qUtf8Printable(text));
    return IDCANCEL;
}

void reportSpoolFailure(BillPrinter& printer, const BillSink::Status& status)
{
    QString text;
    // CannotOpen and NotReady both show the not-ready text with the failure's own code.
    switch (status.result) {
    case BillSink::Result::Ok:
    case BillSink::Result::Skipped:  // no printer to send to: the ticket's caller says so, once
        return;
    case BillSink::Result::NoRight:
        text = billtext::noRight;
        break;
    case BillSink::Result::NoMemory:
        text = billtext::noMemory;
        break;
    case BillSink::Result::NoPrinter:
        text = billtext::noPrinter;
        break;
    case BillSink::Result::CannotOpen:
    case BillSink::Result::NotReady:
        text = billtext::notReady(status.code);
        break;
    }
    showMessage(printer, text, MB_OK | MB_ICONERROR);
}

bool isParallel(int port)
{
    // LoadBillSettings masks the port to 0–255, so this means ports 0 and 1. Ports 2–5 are serial,
    // and 6 and above go to the spooler, matching makeBillSink.
    return port <= 1;
}
bool isSerial(int port)
{
    return port >= 2 && port <= 5;
}

}  // namespace

QString billtext::notReady(int code)
{
    return QStringLiteral("打印机未准备好，请稍候再打印(error: %1)").arg(code);
}

void LoadBillSettings(BillPrinter& printer, TdmTele& dm)
{
    // The port is masked to 0–255 and the paper width to 0–65535.
    printer.port = dm.ReadSettingInt(QStringLiteral("BillPrintPort")) & 0xff;
    printer.printerType = dm.ReadSettingInt(QStringLiteral("BillPrinterType"));
    printer.paperWidth = dm.ReadSettingInt(QStringLiteral("BillPaperWidth")) & 0xffff;
    printer.spaceLines = dm.ReadSettingInt(QStringLiteral("BillSpaceLines"));
    printer.hzkPath = dm.appDir() + QLatin1String(kHzkFileName);
    printer.sinkSettings = readBillSinkSettings();
    printer.sink.reset();
}

bool WaitPrinterReady(BillPrinter& printer)
{
    if (!isSerial(printer.port))
        return true;
    while (!sinkOf(printer).connected()) {
        if (showMessage(printer, billtext::retry, MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY)
            return false;
    }
    return true;
}

void BillPrintLine(BillPrinter& printer, const QByteArray& text, bool enlarged, bool raw)
{
    // Raw bytes and empty lines skip formatting. Empty lines still get the port's line end below.
    QByteArray bytes =
        raw || text.isEmpty() ? text : BillFormatText(printer.printerType, text, enlarged, printer.hzkPath);
    if (isParallel(printer.port)) {
        if (!raw)
            bytes += '\n';
        if (!ready(printer))
            return;
        if (noted(printer, sinkOf(printer).deliver({bytes}).result) == BillSink::Result::CannotOpen)
            showMessage(printer, billtext::parallelRefused, MB_OK | MB_ICONWARNING);
        return;
    }
    if (isSerial(printer.port)) {
        if (printer.printerType == 7)
            sinkOf(printer).deliver({QByteArray("\x1b\x3d\x01", 3)});
        if (!raw)
            bytes += "\r\n";
        if (ready(printer))
            noted(printer, sinkOf(printer).deliver({bytes}).result);
        return;
    }
    if (printer.batchOn) {
        // A formatted line starts a new batch entry. A raw piece joins the last entry, so it
        // shares that entry's line end. In an empty batch, a raw piece (such as the reset) becomes
        // its own entry and still gets '\n' in RawPrintLines.
        if (!raw || printer.batch.isEmpty())
            printer.batch.append(bytes);
        else
            printer.batch.last() += bytes;
        return;
    }
    if (!raw)
        bytes += '\n';
    // Outside a batch, each spooler line is a separate document.
    RawPrintText(printer, bytes);
}

void BillPrintRule(BillPrinter& printer, char ch)
{
    // Example: paper width 32 and '-' print 32 dashes, formatted like any other line.
    BillPrintLine(printer, QByteArray(printer.paperWidth, ch));
}

void BillFeedLines(BillPrinter& printer, int count)
{
    for (int i = 0; i < count; ++i)
        BillPrintLine(printer, QByteArray());
}

void BillPrinterReset(BillPrinter& printer)
{
    // A type without a reset sequence sends nothing, not even an empty document.
    const QByteArray reset = billTypeCodes(printer.printerType).reset;
    if (!reset.isEmpty())
        BillPrintLine(printer, reset, false, true);
}

void BillBatch(BillPrinter& printer, bool on)
{
    printer.batchOn = on;
    // Switching on drops any lines left over. Switching off sends the whole batch as one document;
    // on failure the lines stay until the next switch-on clears them.
    if (on)
        printer.batch.clear();
    else if (!printer.batch.isEmpty())
        RawPrintLines(printer, printer.batch);
}

bool RawPrintText(BillPrinter& printer, const QByteArray& bytes)
{
    const BillSink::Status status = sinkOf(printer).deliver({bytes});
    noted(printer, status.result);
    reportSpoolFailure(printer, status);
    // Each call is one delivery, and any failure is shown to the operator at once.
    return status.result == BillSink::Result::Ok;
}

bool RawPrintLines(BillPrinter& printer, QList<QByteArray>& lines)
{
    QList<QByteArray> pieces;
    for (const QByteArray& line : lines)
        pieces.append(line + '\n');
    const BillSink::Status status = sinkOf(printer).deliver(pieces);
    noted(printer, status.result);
    reportSpoolFailure(printer, status);
    if (status.result != BillSink::Result::Ok)
        return false;
    // Lines are cleared only when the document went out.
    lines.clear();
    return true;
}

TicketResult PrintBillTicket(BillPrinter& printer, const std::function<void()>& printLines)
{
    printer.ticketProblem = BillSink::Result::Ok;
    // Only port 6 is batched into one document. Ports above 6 also go to the spooler, but line by
    // line.
    const bool batched = printer.port == 6;
    if (batched)
        BillBatch(printer, true);
    try {
        // The order matters: the sink is prepared first, then the reset, then the lines, then the
        // feed. Closing the batch afterwards delivers it, and that result is also recorded in
        // ticketProblem.
        sinkOf(printer).prepare();
        BillPrinterReset(printer);
        printLines();
        BillFeedLines(printer, printer.spaceLines);
    } catch (...) {
        if (batched)
            BillBatch(printer, false);
        // The batch is closed before rethrowing, so lines collected before the exception are still
        // printed.
        throw;
    }
    if (batched)
        BillBatch(printer, false);
    switch (printer.ticketProblem) {
    case BillSink::Result::Ok:
        return TicketResult::Printed;
    case BillSink::Result::Skipped:
        return TicketResult::NoPrinter;
    default:
        return TicketResult::Failed;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/tickets/billsink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TdmTele;

// The receipt printer driver's state, one per program: the four ticket settings, the batch of lines
// collected for one spooler document, the sink of the port and the way to ask the operator.
struct BillPrinter {
    int port = 0;
    int printerType = 0;
    int paperWidth = 0;
    int spaceLines = 0;
    QString hzkPath;  // the HZK16 file of printer type 4

    bool batchOn = false;
    QList<QByteArray> batch;  // spooler lines without their line end

    BillSinkSettings sinkSettings;
    std::unique_ptr<BillSink> sink;  // made for the port on first use

    // The first delivery of the current ticket that did not go out (Ok while all did).
    BillSink::Result ticketProblem = BillSink::Result::Ok;

    // Shows a message box (title, text, MB_ flags) and answers the button (ID...). Without one the
    // messages go to the log and every question is answered with Cancel.
    std::function<int(const QString& title, const QString& text, int flags)> messageBox;
};

// The four settings from the settings table, the glyph file in the program folder and the device
// settings from the settings file; the port's sink is made anew on next use.
void LoadBillSettings(BillPrinter& printer, TdmTele& dm);

// The driver. Texts are bytes of the printers' code page.
void BillPrintLine(BillPrinter& printer, const QByteArray& text, bool enlarged = false, bool raw = false);
void BillPrintRule(BillPrinter& printer, char ch);
void BillFeedLines(BillPrinter& printer, int count);
void BillPrinterReset(BillPrinter& printer);
void BillBatch(BillPrinter& printer, bool on);
bool RawPrintText(BillPrinter& printer, const QByteArray& bytes);
bool RawPrintLines(BillPrinter& printer, QList<QByteArray>& lines);  // clears lines once printed
bool WaitPrinterReady(BillPrinter& printer);

// How a ticket ended. The driver has already told the operator about a failure; a ticket without a
// printer went nowhere without a word, so the caller has to say so.
enum class TicketResult {
    Printed,    // every line went out (or there was nothing to print)
    NoPrinter,  // no spooler destination to send to: nothing went out
    Failed,     // some lines did not go out; the operator was told why
};

// One ticket: the batch on the spooler port, the reset, the lines that printLines prints, the feed;
// the batch is closed (and what it holds printed) also when printLines throws.
TicketResult PrintBillTicket(BillPrinter& printer, const std::function<void()>& printLines);

// The fixed texts of the driver's messages.
namespace billtext {
inline const QString caption = QStringLiteral("Orvane公司");
inline const QString retry = QStringLiteral("打印机未准备好，重试打印？");
inline const QString parallelRefused = QStringLiteral("请在状态设置中选择票据打印机的端口为:\"其它\"");
inline const QString noRight = QStringLiteral("无权使用打印机，请与管理员联系");
inline const QString noMemory = QStringLiteral("内存不够，请先关闭其它应用程序");
inline const QString noPrinter = QStringLiteral("不存在打印机，或打印机名称不对");
QString notReady(int code);  // "打印机未准备好，请稍候再打印(error: " + code + ")"
}  // namespace billtext

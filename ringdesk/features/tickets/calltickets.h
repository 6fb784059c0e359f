// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

struct BillPrinter;
enum class TicketResult;

// The ticket of the call on the main window, made of the texts the window shows.
struct CallTicketTexts {
    QString number;                         // the number display, printed enlarged
    QString timeCaption;                    // the call-time label's hint
    QString timeText;                       // "yyyy-mm-dd hh:nn:ss" as shown
    QList<QPair<QString, QString>> fields;  // (label caption, field text): User, Corp, Addr, Tele1, Tele2
};
TicketResult PrintCallTicket(BillPrinter& printer, const CallTicketTexts& texts);

// The call-log query's result as the tickets read it (fields Tele, CTime, User, Grp, Corp, Addr, Rema).
struct CallTicketRows {
    int count = 0;
    std::function<QString(int row, const QString& field)> text;
};
// The current record: number, rule, time, customer and group, company, address, remark (Printed with
// nothing sent when there is no current record).
TicketResult PrintCurrentRecordTicket(BillPrinter& printer, const CallTicketRows& rows, int row);
// Every record from the first: number, time, customer and group, an empty line.
TicketResult PrintAllRecordsTicket(BillPrinter& printer, const CallTicketRows& rows);

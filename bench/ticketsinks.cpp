// SPDX-License-Identifier: GPL-3.0-or-later
// How long a 20-line ticket takes from the print command until its last byte has reached the sink:
// a file as the parallel device, a pty as the serial printer, and a private cupsd with a raw queue to
// a loopback listener (port 6: one job per ticket; port 7: one job per line).
#include "privatecupsd.h"
#include "ringdesk/features/tickets/billprinter.h"
#include "testing/waitfor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

// Each ticket prints this many lines, numbered 0 to kLines - 1; the serial wait below keys on the
// last number.
constexpr int kLines = 20;
constexpr int kRounds = 15;

void printTicket(BillPrinter& printer)
{
    // The lambda runs inside PrintBillTicket, so every line printed goes into one ticket.
    PrintBillTicket(printer, [&] {
        for (int i = 0; i < kLines; ++i)
            BillPrintLine(printer,
                          QByteArray("Line ") + QByteArray::number(i) + " \xb2\xe2\xca\xd4 abcdefghij");
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the element at size / 2 of the sorted copy; with kRounds = 15 that is index 7, the
    // true middle.
    return v[v.size() / 2];
}

void report(const char* sink, const std::vector<double>& ms)
{
    std::printf("%-34s median %8.2f ms  min %8.2f ms  max %8.2f ms  (%d rounds)\n", sink, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                int(ms.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built, so the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    BillPrinter printer;
    printer.printerType = 9;
    printer.paperWidth = 32;
    printer.spaceLines = 0;
    // Any message is written to stderr and answered at once, so a round never waits on a dialog.
    printer.messageBox = [](const QString&, const QString& text, int) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return 2;
    };

    {  // parallel: a file
        printer.port = 0;
        printer.sinkSettings.device = dir.filePath(QStringLiteral("lp0"));
        printer.sink.reset();
        std::vector<double> ms;
        for (int r = 0; r < kRounds; ++r) {
            // Truncating the file at the start of every round also creates it in the first round,
            // so each round writes into an empty file.
            QFile(printer.sinkSettings.device).open(QIODevice::WriteOnly | QIODevice::Truncate);
            QElapsedTimer t;
            t.start();
            printTicket(printer);
            // Nanoseconds divided by 1e6 keep the fraction of a millisecond.
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        report("parallel device (file)", ms);
    }
    {  // serial: a pty, read on the other side
        // The master end stays here to read what the printer sink writes; grantpt and unlockpt
        // must run before the slave named by ptsname can be opened.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        // Non-blocking, so the read in the wait predicate returns at once when nothing has arrived
        // and waitFor can keep polling.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        printer.port = 2;
        printer.sinkSettings.device = QString::fromLocal8Bit(ptsname(master));
        // Empties the sink kept from the parallel section, so none opened for the file is reused
        // for the pty.
        printer.sink.reset();
        std::vector<double> ms;
        for (int r = 0; r < kRounds; ++r) {
            QByteArray got;
            QElapsedTimer t;
            t.start();
            printTicket(printer);
            waitFor(
                [&] {
                    char buf[4096];
                    const ssize_t n = ::read(master, buf, sizeof buf);
                    if (n > 0)
                        got.append(buf, n);
                    // The ticket counts as arrived once the received bytes end with the last line
                    // (number kLines - 1 = 19) followed by CR LF.
                    return got.endsWith(QByteArray::number(kLines - 1) + " \xb2\xe2\xca\xd4 abcdefghij\r\n");
                },
                10000);
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        report("serial printer (pty)", ms);
        // The sink is emptied before the master end is closed.
        printer.sink.reset();
        ::close(master);
    }
    PrivateCupsd cupsd;
    if (!cupsd.ok()) {
        std::printf("cupsd: %s\n", qUtf8Printable(cupsd.error()));
        return 1;
    }
    // Clears the pty path left in the settings by the serial section.
    printer.sinkSettings = {};
    for (const int port : {6, 7}) {
        printer.port = port;
        printer.sink.reset();
        const int jobs = port == 6 ? 1 : kLines + 1;  // port 7: the reset is a job of its own
        std::vector<double> ms;
        for (int r = 0; r < kRounds; ++r) {
            // Emptied each round so that waitForJobs counts only this ticket's jobs.
            cupsd.printer().jobs().clear();
            QElapsedTimer t;
            t.start();
            printTicket(printer);
            // Time until printTicket returned, before the listener has received anything; printed
            // for the first round only.
            const double submitted = t.nsecsElapsed() / 1e6;
            if (!cupsd.printer().waitForJobs(jobs, 60000))
                std::printf("port %d: jobs missing\n", port);
            // The recorded time also covers the wait for every job to reach the listener.
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (r == 0)
                std::printf("port %d: first ticket handed to CUPS after %.2f ms\n", port, submitted);
        }
        report(port == 6 ? "CUPS raw queue, port 6 (1 job)" : "CUPS raw queue, port 7 (21 jobs)", ms);
    }
    return 0;
}

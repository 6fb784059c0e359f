// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Where ticket bytes go: a parallel printer device, a serial receipt printer or a raw spooler job.
class BillSink {
public:
    // How a delivery ended. The spooler failures are those the operator is told about.
    enum class Result { Ok, Skipped, CannotOpen, NoRight, NoMemory, NoPrinter, NotReady };
    struct Status {
        Result result = Result::Ok;
        int code = 0;  // the failure's own code, shown with NotReady
    };

    virtual ~BillSink() = default;

    // Opens what has to be open before a ticket (the serial port); failures surface in connected().
    virtual void prepare() {}
    // Whether bytes can be delivered now; a closed serial port is opened again here.
    virtual bool connected() { return true; }
    // Delivers the pieces in order as one unit: one spooler document, or one burst on a port.
    virtual Status deliver(const QList<QByteArray>& pieces) = 0;
};

// Where each port's bytes go, from the client's settings file (section "System"):
// "BillPrinterDevice" replaces the device of a parallel (0, 1) or serial (2 to 5) port,
// "BillPrinterBaudRate" is the serial printer's speed (9600), "RawPrinterName" the spooler
// destination (else the default one).
struct BillSinkSettings {
    QString device;
    int baudRate = 9600;
    QString rawPrinterName;
};
BillSinkSettings readBillSinkSettings();

// The device a port value names without a settings override: /dev/lp0, /dev/lp1, COM1 … COM4.
QString billPortDevice(int port);

std::unique_ptr<BillSink> makeBillSink(int port, const BillSinkSettings& settings);

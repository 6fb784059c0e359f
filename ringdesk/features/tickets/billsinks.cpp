// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/billsink.h"

#include "boxlink/portname.h"
#include "common/inifile.h"
#include "ringdesk/features/tickets/cupssink.h"
#include "ringdesk/features/tickets/parallelsink.h"
#include "ringdesk/features/tickets/serialsink.h"

BillSinkSettings readBillSinkSettings()
{
    BillSinkSettings s;
    // Missing keys give an empty device, 9600 baud and an empty destination name.
    s.device = QString::fromStdString(ReadIniString("System", "BillPrinterDevice", ""));
    s.baudRate = ReadIniInteger("System", "BillPrinterBaudRate", 9600);
    s.rawPrinterName = QString::fromStdString(ReadIniString("System", "RawPrinterName", ""));
    return s;
}

QString billPortDevice(int port)
{
    if (port == 0 || port == 1)
        return QStringLiteral("/dev/lp%1").arg(port);
    // Example: port 2 names COM1 and port 5 names COM4, each mapped to a device path by boxlink.
    return boxlink::devicePathForPortName(QStringLiteral("COM%1").arg(port - 1));
}

std::unique_ptr<BillSink> makeBillSink(int port, const BillSinkSettings& settings)
{
    // Ports 6 and above use the spooler and ignore the device override. The override applies to
    // both parallel and serial ports.
    if (port >= 6)
        return std::make_unique<CupsSink>(settings.rawPrinterName);
    const QString device = settings.device.isEmpty() ? billPortDevice(port) : settings.device;
    if (port <= 1)
        return std::make_unique<ParallelSink>(device);
    return std::make_unique<SerialSink>(device, settings.baudRate);
}

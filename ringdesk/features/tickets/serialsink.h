// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/tickets/billsink.h"

#include <QSerialPort>

// A receipt printer on a serial port, 8N1 at the configured speed. The port is opened before a ticket
// and stays open; output waits for the printer's CTS.
class SerialSink : public BillSink {
public:
    SerialSink(QString devicePath, int baudRate);
    void prepare() override;
    bool connected() override;
    Status deliver(const QList<QByteArray>& pieces) override;

private:
    QSerialPort m_port;
};

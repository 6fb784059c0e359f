// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/serialsink.h"

namespace {

// The longest wait for the port to take pending bytes, applied to each wait in deliver rather than
// to the whole ticket.
constexpr int kWriteTimeoutMs = 5000;

}  // namespace

SerialSink::SerialSink(QString devicePath, int baudRate)
{
    m_port.setPortName(devicePath);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
}

// A failed open leaves the port closed; the next prepare or connected call tries again.
void SerialSink::prepare()
{
    if (!m_port.isOpen())
        m_port.open(QIODevice::WriteOnly);
}

bool SerialSink::connected()
{
    prepare();
    return m_port.isOpen();
}

BillSink::Status SerialSink::deliver(const QList<QByteArray>& pieces)
{
    // A closed port gives NotReady with the QSerialPort error code, so prepare or connected must
    // have opened it first.
    if (!m_port.isOpen())
        return {Result::NotReady, int(m_port.error())};
    // Hardware flow control is set at the first delivery on an open port, so output pauses while
    // the printer holds CTS low.
    if (m_port.flowControl() != QSerialPort::HardwareControl)
        m_port.setFlowControl(QSerialPort::HardwareControl);
    for (const QByteArray& piece : pieces) {
        if (m_port.write(piece) != piece.size())
            return {Result::NotReady, int(m_port.error())};
    }
    // write only queues the data, so this loop waits until every byte has left, each wait allowed
    // up to kWriteTimeoutMs.
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs))
            return {Result::NotReady, int(m_port.error())};
    }
    return {};
}

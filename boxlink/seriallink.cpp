// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/seriallink.h"

#include "boxlink/portname.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

#include <poll.h>

namespace boxlink {

namespace {
constexpr int kWriteTimeoutMs = 2000;
}

SerialLink::SerialLink(QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink()
{
    // Destruction closes without the after-close event: nobody is left to hear it.
    if (m_port->isOpen())
        m_port->close();
}

bool SerialLink::setBaudCode(int code)
{
    if (!isValidBaudCode(code))
        return false;
    m_baudCode = code;
    if (auto rate = baudRateForCode(code))
        m_baudRate = *rate;
    return true;
}

bool SerialLink::setBaudRate(int rate)
{
    if (rate <= 0)
        return false;
    m_baudRate = rate;
    m_baudCode = codeForBaudRate(rate);
    return true;
}

bool SerialLink::setDataBitsCode(int code)
{
    if (!dataBitsForCode(code))
        return false;
    m_dataBitsCode = code;
    return true;
}

bool SerialLink::setStopBitsCode(int code)
{
    if (!stopBitsForCode(code))
        return false;
    m_stopBitsCode = code;
    return true;
}

bool SerialLink::setParityCode(int code)
{
    if (!parityForCode(code))
        return false;
    m_parityCode = code;
    return true;
}

SerialSettings SerialLink::settings() const
{
    return {m_portName, m_baudCode, m_dataBitsCode, m_stopBitsCode, m_parityCode};
}

bool SerialLink::open()
{
    if (m_port->isOpen())
        close();
    m_lastError.clear();
    if (m_portName.isEmpty() || isUsbOrCom0(m_portName)) {
        m_lastError = QStringLiteral("no serial device named \"%1\"").arg(m_portName);
        return false;
    }
    m_port->setPortName(devicePathForPortName(m_portName));
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_lastError = m_port->errorString();
        m_port->clearError();
        return false;
    }
    const bool applied =
        m_port->setBaudRate(m_baudRate) && m_port->setDataBits(*dataBitsForCode(m_dataBitsCode)) &&
        m_port->setStopBits(*stopBitsForCode(m_stopBitsCode)) &&
        m_port->setParity(*parityForCode(m_parityCode)) && m_port->setFlowControl(m_flowControl);
    if (!applied) {
        m_lastError = m_port->errorString();
        m_port->clearError();
        m_port->close();
        return false;
    }
    // Modem lines stay inactive. A pseudo-terminal has no modem lines and refuses; that is harmless.
    m_port->setDataTerminalReady(false);
    if (m_flowControl != QSerialPort::HardwareControl)
        m_port->setRequestToSend(false);
    m_port->clearError();
    ++m_openCount;
    m_lossPending = false;
    emit afterOpen();
    return true;
}

void SerialLink::close()
{
    if (!m_port->isOpen())
        return;
    m_port->close();
    m_port->clearError();
    emit afterClose();
}

bool SerialLink::isOpen() const
{
    return m_port->isOpen();
}

bool SerialLink::write(const QByteArray& bytes)
{
    if (!m_port->isOpen())
        return false;
    if (m_port->write(bytes) != bytes.size())
        return false;
    QDeadlineTimer deadline(kWriteTimeoutMs);
    while (m_port->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_port->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    return m_port->bytesToWrite() == 0;
}

qint64 SerialLink::bytesWaiting() const
{
    return m_port->isOpen() ? m_port->bytesAvailable() : 0;
}

QByteArray SerialLink::read(qint64 count)
{
    const QByteArray bytes = m_port->isOpen() ? m_port->read(count) : QByteArray();
    m_bytesRead += quint64(bytes.size());
    return bytes;
}

QByteArray SerialLink::readAll()
{
    const QByteArray bytes = m_port->isOpen() ? m_port->readAll() : QByteArray();
    m_bytesRead += quint64(bytes.size());
    return bytes;
}

void SerialLink::wait(int ms)
{
    if (!m_port->isOpen()) {
        QThread::msleep(static_cast<unsigned long>(std::max(0, ms)));
        return;
    }
    // waitForReadyRead would report the arrival through readyRead; keep it from the receive path.
    holdReceived(true);
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        m_port->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (m_lossPending || m_port->error() == QSerialPort::ResourceError) {
            // The device went away: nothing more will come, but the caller's interval still passes.
            QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, deadline.remainingTime())));
            break;
        }
    }
    m_port->clearError();
    --m_holdDepth;  // released without the deferred report: the caller reads what came
}

void SerialLink::holdReceived(bool hold)
{
    if (hold) {
        ++m_holdDepth;
        return;
    }
    if (m_holdDepth == 0)
        return;
    if (--m_holdDepth == 0) {
        QMetaObject::invokeMethod(this, &SerialLink::reportWaiting, Qt::QueuedConnection);
    }
}

bool SerialLink::hungUp() const
{
    pollfd fd{static_cast<int>(m_port->handle()), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    if (!m_port->isOpen() || m_lossPending)
        return;
    // A device that is gone reports itself as a resource error, or, once hung up, as reads that
    // return nothing although the port says it is readable.
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && hungUp()))
        return;
    // Closed from the event loop, not here: the error may come from inside a command exchange's
    // wait, which must finish over a port that is still there.
    m_lossPending = true;
    const quint64 openCount = m_openCount;
    const QString reason = m_port->errorString();
    QMetaObject::invokeMethod(
        this,
        [this, openCount, reason] {
            if (openCount != m_openCount || !m_lossPending)
                return;
            m_lossPending = false;
            if (!m_port->isOpen())
                return;
            close();
            emit deviceLost(reason);
        },
        Qt::QueuedConnection);
}

void SerialLink::onReadyRead()
{
    reportWaiting();
}

void SerialLink::reportWaiting()
{
    for (;;) {
        const qint64 waiting = bytesWaiting();
        if (m_holdDepth > 0 || waiting <= 0)
            return;
        const quint64 readBefore = m_bytesRead;
        const QPointer<SerialLink> alive(this);
        emit received(static_cast<int>(waiting));
        if (!alive || m_bytesRead == readBefore)
            return;  // not taken now: the receiver reads it when it wants
    }
}

}  // namespace boxlink

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/portsettings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace boxlink {

// The serial link to the box: 9600 8N1, no flow control, DTR and RTS inactive. The port name is the
// one the settings use ("COM3", "COM0", a device path); it is mapped to a device only when opening.
// Line settings are held as the stored codes and take effect at the next open.
class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    QString portName() const { return m_portName; }
    void setPortName(const QString& name) { m_portName = name; }

    int baudCode() const { return m_baudCode; }
    int baudRate() const { return m_baudRate; }
    int dataBitsCode() const { return m_dataBitsCode; }
    int stopBitsCode() const { return m_stopBitsCode; }
    int parityCode() const { return m_parityCode; }
    QSerialPort::FlowControl flowControl() const { return m_flowControl; }

    // Each setter refuses (false, nothing changed) a code outside its table. Baud code 0 keeps the
    // rate as it is.
    bool setBaudCode(int code);
    bool setBaudRate(int rate);  // any positive rate; the code follows the table (0 outside it)
    bool setDataBitsCode(int code);
    bool setStopBitsCode(int code);
    bool setParityCode(int code);
    void setFlowControl(QSerialPort::FlowControl flow) { m_flowControl = flow; }

    // Name and the four codes, as stored.
    SerialSettings settings() const;

    // Opens the device of the port name with the line settings. False with lastError() when the
    // device does not exist, is in use or refuses a setting; the link is closed then.
    bool open();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // Writes the bytes in one piece and waits (bounded) until they left.
    bool write(const QByteArray& bytes);
    qint64 bytesWaiting() const;
    QByteArray read(qint64 count);
    QByteArray readAll();
    // Lets bytes arrive for up to ms milliseconds (the port is read without the event loop).
    void wait(int ms);

    // While held, arrivals are not reported by received(); bytes stay for whoever reads them. On
    // release, bytes still waiting are reported once from the event loop.
    void holdReceived(bool hold);
    bool receivedHeld() const { return m_holdDepth > 0; }

signals:
    // Bytes arrived; count is the number waiting. On the main thread.
    void received(int count);
    void afterOpen();
    void afterClose();
    // The open device went away (a USB adapter pulled out, a pseudo-terminal whose other side
    // closed). The link has closed itself as close() does, after-close event included; it is not
    // reopened. Once per open.
    void deviceLost(const QString& reason);

private:
    void onReadyRead();
    // Reports what waits, again after each report that was read from: the port does not report
    // bytes that it took in while a report was being handled (a write waits for the line and
    // reads meanwhile), so they would wait for the next arrival.
    void reportWaiting();
    void onError(QSerialPort::SerialPortError error);
    bool hungUp() const;

    QSerialPort* m_port;
    QString m_portName;
    int m_baudCode = kDefaultBaudCode;
    int m_baudRate = 9600;
    int m_dataBitsCode = kDefaultDataBitsCode;
    int m_stopBitsCode = kDefaultStopBitsCode;
    int m_parityCode = kDefaultParityCode;
    QSerialPort::FlowControl m_flowControl = QSerialPort::NoFlowControl;
    QString m_lastError;
    int m_holdDepth = 0;
    quint64 m_bytesRead = 0;  // by read() and readAll(), so that reportWaiting sees its reports taken
    // Counts opens, so that a loss noticed during one open never closes a later one.
    quint64 m_openCount = 0;
    bool m_lossPending = false;
};

}  // namespace boxlink
